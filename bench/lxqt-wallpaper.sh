#!/usr/bin/env bash
# What the screen-sized copy pcmanfm-qt is handed adds to a change of the LXQt wallpaper: one
# change through Pictavo's backend (the copy written, pcmanfm-qt asked, the older copy
# removed) beside pcmanfm-qt asked for the original picture, as it was before the copies, and
# beside the copy alone; a 6000x4000 JPEG on a 1920x1080 Xvfb with pcmanfm-qt's desktop, in
# one run. Each round sets two pictures, so that pcmanfm-qt really changes every time.
#   bench/lxqt-wallpaper.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-15}

tools/deps.sh hyperfine pcmanfm-qt dbus-x11 openbox

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target stretched_copy setwallpaper >/dev/null
bin=$(realpath "$build/bin")

pictures="$build/bench-pictures"
mkdir -p "$pictures"
big="$(realpath "$pictures")/plasma-6000x4000.jpg"
[[ -f $big ]] || convert -seed 7 -size 6000x4000 plasma:fractal -quality 90 "$big"
work=$(mktemp -d)
other=$work/other-6000x4000.jpg
cp "$big" "$other"

setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
pids=($xvfb)
trap 'kill "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime XDG_CURRENT_DESKTOP=LXQt
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
pcmanfm-qt --desktop --profile=lxqt >"$work/pcmanfm-qt.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xdotool search --onlyvisible --classname '^pcmanfm-qt$' >/dev/null 2>&1 && break
  sleep 0.1
done
"$bin/setwallpaper" "$big" | grep -q '^backend 7$' || { echo "the LXQt backend was not chosen" >&2; exit 1; }

echo "== Two changes of the LXQt wallpaper, each a 6000x4000 JPEG on 1920x1080 ($runs runs each)"
hyperfine --shell=none --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  -n pictavo "sh -c '\"$bin/setwallpaper\" \"$other\" && \"$bin/setwallpaper\" \"$big\"'" \
  -n pcmanfm-qt "sh -c 'pcmanfm-qt --set-wallpaper=\"$other\" --wallpaper-mode=stretch && pcmanfm-qt --set-wallpaper=\"$big\" --wallpaper-mode=stretch'" \
  -n copies "sh -c '\"$bin/stretched_copy\" \"$other\" 1920x1080 \"$work/copies\" && \"$bin/stretched_copy\" \"$big\" 1920x1080 \"$work/copies\"'" \
  >/dev/null
awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    print "== Ratios (mean)"
    printf "  %-22s %.2fx\n", "pictavo/pcmanfm-qt", mean["pictavo"] / mean["pcmanfm-qt"]
    printf "  %-22s %.2fx\n", "copies/pcmanfm-qt", mean["copies"] / mean["pcmanfm-qt"]
    printf "  means: pictavo %.0f ms, pcmanfm-qt %.0f ms, copies %.0f ms (two changes)\n",
      mean["pictavo"] * 1000, mean["pcmanfm-qt"] * 1000, mean["copies"] * 1000
  }' "$work/times.csv"
echo "  a copy on disk: $(du -k "$XDG_DATA_HOME"/pictavo/wallpaper/*.png | awk '{ print $1 }') kB; copies kept: $(ls "$XDG_DATA_HOME"/pictavo/wallpaper | wc -l)"
