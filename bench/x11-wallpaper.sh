#!/usr/bin/env bash
# How fast X11Wallpaper sets a 6000x4000 JPEG as the wallpaper of a 1920x1080 X screen, against
# xwallpaper and feh doing the same and against djpeg merely decoding the picture at the 3/8
# scale the fast path decodes at; and whether the X server's memory stays flat over 500
# wallpapers set by one process, and over 500 switches in one running Pictavo. All in one
# private Xvfb, in one run.
#   bench/x11-wallpaper.sh [BUILD_DIR]      (default: build)
# Targets: x11_apply <= 0.75 x xwallpaper, <= 1.2 x djpeg -scale 3/8, X server memory flat.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-40}

tools/deps.sh hyperfine xwallpaper feh libjpeg-turbo-progs

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target x11_apply pictavo settingsvalue >/dev/null
app=$(realpath "$build/bin/x11_apply")

# Our own pictures, made once and kept beside the build.
pictures="$build/bench-pictures"
mkdir -p "$pictures"
big="$pictures/plasma-6000x4000.jpg"
[[ -f $big ]] || convert -seed 7 -size 6000x4000 plasma:fractal -quality 90 "$big"
first="$pictures/plasma-2560x1600.jpg"
[[ -f $first ]] || convert -seed 11 -size 2560x1600 plasma:fractal -quality 90 "$first"
second="$pictures/gradient-2560x1600.jpg"
[[ -f $second ]] || convert -size 2560x1600 gradient:navy-orange -quality 90 "$second"

work=$(mktemp -d)
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")
xdpyinfo >/dev/null

echo "== Time to set $(basename "$big") as the wallpaper of a 1920x1080x24 Xvfb ($runs runs each)"
hyperfine --shell=none --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
  -n x11_apply "'$app' '$big'" \
  -n xwallpaper "xwallpaper --stretch '$big'" \
  -n feh "feh --no-fehbg --bg-scale '$big'" \
  -n djpeg-3/8 "djpeg -scale 3/8 -outfile /dev/null '$big'"

# command,mean,stddev,median,user,system,min,max
awk -F, 'NR > 1 { mean[$1] = $2; median[$1] = $4; fastest[$1] = $7 }
  function ratio(a, b, limit,   m) {
    m = mean[a] / mean[b]
    printf "  %-22s mean %.2fx  median %.2fx  min %.2fx   target <= %.2fx (mean): %s\n", a "/" b, m,
      median[a] / median[b], fastest[a] / fastest[b], limit, (m <= limit ? "met" : "NOT met")
  }
  END {
    print "== Ratios"
    ratio("x11_apply", "xwallpaper", 0.75)
    ratio("x11_apply", "djpeg-3/8", 1.2)
    printf "  %-22s mean %.2fx\n", "x11_apply/feh", mean["x11_apply"] / mean["feh"]
  }' "$work/times.csv"

# hyperfine runs each command's runs back to back, so a machine getting busier halfway skews
# the ratios. Rounds that run each command once, in turn, pair the times up instead.
rounds=${ROUNDS:-30}
echo "== Paired: $rounds rounds, each running the four once, in turn"
run() {
  case $1 in
    x11_apply) "$app" "$big" ;;
    xwallpaper) xwallpaper --stretch "$big" ;;
    feh) feh --no-fehbg --bg-scale "$big" ;;
    djpeg) djpeg -scale 3/8 -outfile /dev/null "$big" ;;
  esac >/dev/null 2>&1
}
names=(x11_apply xwallpaper feh djpeg)
for ((round = 0; round < rounds; round++)); do
  line=""
  for ((i = 0; i < ${#names[@]}; i++)); do
    name=${names[(i + round) % ${#names[@]}]}
    start=$EPOCHREALTIME
    run "$name"
    end=$EPOCHREALTIME
    line+="$name=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') "
  done
  echo "$line"
done >"$work/paired.txt"
awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); t[kv[1]] = kv[2] }
       r1[NR] = t["x11_apply"] / t["xwallpaper"]; r2[NR] = t["x11_apply"] / t["djpeg"] }
  function median(r, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = r[i]; for (j = i - 1; j >= 1 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
    return n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
  }
  END {
    m1 = median(r1, NR); m2 = median(r2, NR)
    printf "  %-22s median of paired ratios %.2fx   target <= 0.75x: %s\n", "x11_apply/xwallpaper", m1, (m1 <= 0.75 ? "met" : "NOT met")
    printf "  %-22s median of paired ratios %.2fx   target <= 1.20x: %s\n", "x11_apply/djpeg-3/8", m2, (m2 <= 1.2 ? "met" : "NOT met")
  }' "$work/paired.txt"

rss() { awk '/^VmRSS/ { print $2 }' "/proc/${1:-$xvfb}/status"; }
# peak_while PID: the X server's highest VmRSS, from $before on, until PID ends.
peak_while() {
  peak=$before
  while kill -0 "$1" 2>/dev/null; do
    now=$(rss)
    ((now > peak)) && peak=$now
    sleep 0.2
  done
  wait "$1"
}
repeat=500
echo "== X server memory over $repeat wallpapers set by one x11_apply process"
# A few of ours first, so the server's heap has seen an old and a new wallpaper side by side.
"$app" --repeat 4 "$first" "$second"
before=$(rss)
"$app" --repeat "$repeat" "$first" "$second" &
peak_while $!
after=$(rss)
flat() { # BEFORE PEAK AFTER COUNT WHAT
  awk -v b="$1" -v p="$2" -v a="$3" -v n="$4" -v what="$5" 'BEGIN {
    # One 1920x1080 wallpaper is about 8 MB: keeping even a tenth of them would show as GBs.
    printf "  Xvfb VmRSS before %d kB, highest while switching %d kB, after %d kB: %+d kB (%.3fx) over %d %s: %s\n",
      b, p, a, a - b, a / b, n, what, (p - b < 16384 && a - b < 16384 ? "flat" : "GROWING")
  }'
}
flat "$before" "$peak" "$after" "$repeat" applies

# The same through the whole program: Pictavo with the two pictures in its list, switched by
# Ctrl+Shift+C ("change now") as fast as it takes the keys, under a window manager.
echo "== X server memory over $repeat switches in one running Pictavo"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ini=$XDG_CONFIG_HOME/Trelvane.ini
for kv in "Image Files=$first||MySeparator||$second" "StartStopState=Off" "Check1=0" "Snapshot=x"; do
  "$build/bin/settingsvalue" "$ini" "${kv%%=*}" "${kv#*=}"
done
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$build/bin/pictavo" >"$work/pictavo.log" 2>&1 &
pictavo=$!
trap 'kill $pictavo $wm $xvfb 2>/dev/null; wait $pictavo $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Pictavo$' | head -n 1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1
busy() { awk '{ print $14 + $15 }' "/proc/$pictavo/stat"; }
settle() { # until Pictavo has used no CPU for a second
  local last=-1 now
  while now=$(busy) && [[ $now != "$last" ]]; do last=$now; sleep 1; done
}
xdotool key --clearmodifiers --repeat 4 --repeat-delay 150 ctrl+shift+c
settle
before=$(rss)
ours=$(rss "$pictavo")
# Each switch publishes its pixmap anew: counting the changes counts the switches.
xprop -root -spy _XROOTPMAP_ID >"$work/published" 2>/dev/null &
spy=$!
sleep 0.5
xdotool key --clearmodifiers --repeat "$repeat" --repeat-delay 40 ctrl+shift+c &
peak_while $!
settle
after=$(rss)
kill "$spy"
kill -0 "$pictavo" || { echo "  Pictavo ended while switching"; cat "$work/pictavo.log"; exit 1; }
echo "  $(($(wc -l <"$work/published") - 1)) switches seen; Pictavo's own VmRSS $ours kB before, $(rss "$pictavo") kB after"
flat "$before" "$peak" "$after" "$repeat" switches
