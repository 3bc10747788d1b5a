#!/usr/bin/env bash
# Pictavo's window as its user meets it: how long it takes to show, what it holds in memory and
# costs at rest, and how fast it ends, each beside a reference measured in the same run. All in
# one private Xvfb with openbox as window manager, a session bus and settings of the run's own:
#  - start-up to the window shown (mapped and painted, as bench_window_shown sees it from the X
#    server) with 200,000 files in the list, beside the same start with an empty list, and with
#    40,000 files;
#  - memory (VmRSS, 3 s after shown) with 200,000 files and with 1,000, beside a bare Qt window
#    (bench_bare_window: a QMainWindow holding an empty QTreeView, at the program's size);
#  - SIGTERM to the process reaped, with 200,000 files, the list then found whole in the file;
#  - CPU (all threads, /proc/PID/task/*/schedstat) while counting an hour down, with switching
#    on and nothing due, the window shown and then minimised, over CPU_SECONDS each; for scale,
#    the bare window's CPU woken by a timer once a second doing nothing, and counting down in a
#    QLabel (bench_bare_window --waking, --ticking), and a process without Qt holding as much
#    memory as Pictavo with 1,000 files, woken once a second doing nothing (bench_wake): on
#    some virtual machines a wake-up costs in proportion to the memory a process holds.
# Each figure is a median over rounds that run the measured program and its references in
# turn, in an order that shifts by one each round.
#   bench/window.sh [BUILD_DIR]      (default: build)
# ROUNDS: start-up rounds (5); IDLE_ROUNDS: rounds at rest (3); CPU_SECONDS (30); DUMP: a
# folder that keeps the images the painted check looked at (PPM).
# Targets: 200,000 files <= 2x the empty list's start, 40,000 files <= 0.5 s; memory <= 2.3x the
# bare window's with 200,000 files, <= 1.2x with 1,000; SIGTERM <= 0.3 s; counting down
# <= 0.5 ms of CPU a second shown, <= 0.15 ms a second minimised.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${ROUNDS:-5}
idle_rounds=${IDLE_ROUNDS:-3}
cpu_seconds=${CPU_SECONDS:-30}

tools/deps.sh

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pictavo settingsvalue bench_window_shown bench_bare_window bench_wake \
  >/dev/null
bin=$(realpath "$build/bin")

work=$(mktemp -d)
servers=() # Xvfb, the bus and openbox, ended at the exit
app=       # the program under measurement, while it runs
cleanup() {
  if [[ -n $app ]]; then kill -KILL "$app" 2>/dev/null; wait "$app" 2>/dev/null; fi
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  wait "${servers[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  tail -n 20 "$work/programs.log" >&2 2>/dev/null
  exit 1
}
# poll SECONDS COMMAND...: until COMMAND succeeds (0) or SECONDS have passed (1).
poll() {
  local tries=$(($1 * 20)); shift
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || return 1
    sleep 0.05
  done
}

setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
servers+=($!)
poll 10 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
xdpyinfo >/dev/null
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
dbus-daemon --session --nofork --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS" --print-address=3 \
  3>"$work/bus" >/dev/null 2>&1 &
servers+=($!)
openbox --sm-disable >/dev/null 2>&1 &
servers+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
poll 10 test -s "$work/bus" || fail "the session bus did not start"
poll 10 wm_running || fail "openbox did not start"

# The settings of each run: switching on, every hour, so the countdown runs and nothing is due
# while it is watched; a list of N files of names as a camera gives them.
ini=$XDG_CONFIG_HOME/Trelvane.ini
base=$work/base.ini
for kv in Snapshot=x StartStopState=On Option1=False Option2=False Option3=True \
  Text1=1 Text2=0 Text3=0 Minimized=Off; do
  "$bin/settingsvalue" "$base" "${kv%%=*}" "${kv#*=}"
done
for n in 0 1000 40000 200000; do
  python3 - "$n" >"$work/list-$n" <<'PY'
import sys
n = int(sys.argv[1])
albums = ["Holidays", "Family", "Garden", "Birthdays", "Trips", "Snow", "Screenshots", "Wallpapers"]
print("||MySeparator||".join("/home/user/Pictures/%s %d/IMG_%06d.jpg"
                             % (albums[i // 1000 % len(albums)], 1990 + i // 8000, i)
                             for i in range(n)), end="")
PY
  cp "$base" "$work/ini-$n"
  "$bin/settingsvalue" "$work/ini-$n" 'Image Files' - <"$work/list-$n"
done

# bench_window_shown tells of each window on this FIFO, held open here so that a watcher that
# never writes costs a time-out, not a hang.
mkfifo "$work/shown"
exec {shown}<>"$work/shown"
dump=()
# start TITLE PROGRAM...: starts PROGRAM through bench_window_shown and waits for its window
# titled TITLE to be painted; sets app, painted and viewable (seconds from the exec), win, width,
# height, looks and first (see bench_window_shown).
start() {
  local line
  "$bin/bench_window_shown" "${dump[@]}" "$work/shown" "$@" >>"$work/programs.log" 2>&1 &
  app=$!
  read -r -t 90 line <&"$shown" || fail "no word of $1's window within 90 s"
  read -r painted viewable win width height looks _ first <<<"$line"
  [[ $painted != none ]] || fail "$1's window: $line"
}
start_pictavo() { # FILES
  cp "$work/ini-$1" "$ini"
  start Pictavo "$bin/pictavo"
}
start_bare() { start 'Bare Qt window' "$bin/bench_bare_window" "$@" "${bare_size[@]}"; }
# stop: SIGTERM, timed until the process is reaped (term, in seconds).
stop() {
  local from=$EPOCHREALTIME to
  kill -TERM "$app"
  wait "$app" || true
  to=$EPOCHREALTIME
  app=
  term=$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.4f", b - a }')
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$app/status"; }
# clock: microseconds on the wall clock, as now_us.
clock() { now_us=${EPOCHREALTIME/[.,]/}; now_us=$((10#$now_us)); }
# tasks SAMPLE: each of the program's threads with its time on CPU so far (ns), as lines of
# SAMPLE TID NS.
tasks() {
  local file ns task
  for file in "/proc/$app"/task/*/schedstat; do
    task=${file%/schedstat}
    read -r ns _ 2>/dev/null <"$file" && echo "$1 ${task##*/} $ns"
  done
}
# cpu_rate SECONDS: the program's CPU over the next SECONDS, in ms per second. The threads are
# looked at every second, each counted from its first look to its last: a thread that ends in
# between (Qt's pool lets an idle thread go after 30 s) takes its whole past with it.
cpu_rate() {
  local from sample=0
  clock; from=$now_us
  : >"$work/tasks"
  while
    tasks "$sample" >>"$work/tasks"
    clock
    ((now_us - from < $1 * 1000000))
  do
    sleep 1
    ((++sample))
  done
  awk -v us=$((now_us - from)) '$1 == 0 { first[$2] = $3 } { last[$2] = $3 }
    END { for (t in last) ns += last[t] - first[t]; printf "%.3f", ns / us }' "$work/tasks"
}
wm_state() { xprop -id "$win" WM_STATE 2>/dev/null | grep -o 'window state: [A-Za-z]*' | awk '{ print $3 }'; }
iconic() { [[ $(wm_state) == Iconic ]]; }
saved_whole() { "$bin/settingsvalue" "$ini" 'Image Files' | cmp -s - "$work/list-200000"; }

# One run of each first, to warm the caches, the first also showing that "painted" is painted:
# the first look at its mapped window still found the root's colour there, and the image judged
# painted differs from the window two seconds later only where a first frame is due to change
# (the countdown, the list's focus mark once the window manager gives it the focus).
look=${DUMP:-$work/look}
mkdir -p "$look" && rm -f "$look"/{first,painted,later}.ppm "$look/later.txt"
dump=(--dump "$look")
start_pictavo 200000
echo "== Painted, as judged here: Pictavo with 200,000 files"
echo "  first look at its mapped ${width}x$height window: $first of $((width * height)) pixels in the" \
  "root's colour; viewable $viewable s, painted $painted s after the exec, at look $looks"
poll 10 test -s "$look/later.txt" || fail "no look at the window 2 s after painted"
read -r differing box <"$look/later.txt"
[[ $differing =~ ^[0-9]+$ ]] || fail "the window went before the look 2 s after painted"
if ((differing * 20 < width * height)); then
  echo "  the image judged painted differs from the window 2 s later in $differing pixels (box $box): few"
else
  echo "  the image judged painted differs from the window 2 s later in $differing pixels (box $box):" \
    "MANY, judged painted too early?"
fi
((first > 0)) || echo "  already painted at the first look: this run cannot show that an unpainted window is seen"
dump=()
bare_size=("$width" "$height")
stop
start_bare
stop

echo "== Start-up, memory and SIGTERM: $rounds rounds, each running Pictavo with 200,000 files," \
  "with none, with 40,000 and the bare window once, in turn"
kinds=(big empty mid bare)
for ((round = 0; round < rounds; round++)); do
  line=""
  for ((i = 0; i < ${#kinds[@]}; i++)); do
    case ${kinds[(i + round) % ${#kinds[@]}]} in
      big)
        start_pictavo 200000
        line+="big=$painted "
        sleep 3
        line+="big_rss=$(rss) "
        # Out of the file behind the program's back: only the end can put the list back.
        sed -i '/^Image%20Files=/d' "$ini"
        stop
        saved_whole || fail "200,000 files not found whole in the file after SIGTERM"
        line+="term=$term "
        ;;
      empty) start_pictavo 0; line+="empty=$painted "; stop ;;
      mid) start_pictavo 40000; line+="mid=$painted "; stop ;;
      bare) start_bare; sleep 3; line+="bare_rss=$(rss) "; stop ;;
    esac
  done
  echo "  $line"
  echo "$line" >>"$work/starts.txt"
done

# Pictavo's size with 1,000 files, for the process that only wakes.
start_pictavo 1000
sleep 3
wake_kb=$(rss)
stop

echo "== At rest: $idle_rounds rounds, each running Pictavo with 1,000 files (counting down" \
  "${cpu_seconds} s shown, ${cpu_seconds} s minimised), the bare window, and for the CPU the bare" \
  "window woken once a second doing nothing and counting down in a QLabel, and a process of" \
  "Pictavo's size (${wake_kb} kB) woken once a second doing nothing, in turn"
kinds=(small bare waking ticking wake)
for ((round = 0; round < idle_rounds; round++)); do
  line=""
  for ((i = 0; i < ${#kinds[@]}; i++)); do
    case ${kinds[(i + round) % ${#kinds[@]}]} in
      small)
        start_pictavo 1000
        sleep 3
        line+="small_rss=$(rss) "
        sleep 3
        [[ $(wm_state) == Normal ]] || fail "the window is not shown (WM_STATE $(wm_state))"
        line+="shown=$(cpu_rate "$cpu_seconds") "
        xdotool windowminimize "$win"
        poll 10 iconic || fail "the window was not minimised (WM_STATE $(wm_state))"
        sleep 3
        line+="minimised=$(cpu_rate "$cpu_seconds") "
        iconic || fail "the window came back while minimised"
        stop
        ;;
      bare) start_bare; sleep 3; line+="bare_rss=$(rss) "; stop ;;
      waking) start_bare --waking; sleep 3; line+="waking=$(cpu_rate "$cpu_seconds") "; stop ;;
      ticking) start_bare --ticking; sleep 3; line+="ticking=$(cpu_rate "$cpu_seconds") "; stop ;;
      wake)
        "$bin/bench_wake" "$wake_kb" &
        app=$!
        sleep 3
        line+="wake=$(cpu_rate "$cpu_seconds") "
        stop
        ;;
    esac
  done
  echo "  $line"
  echo "$line" >>"$work/rest.txt"
done

awk -v rounds="$rounds" -v idle="$idle_rounds" '
  function median(r, n,   i, j, v) {
    for (i = 2; i <= n; i++) { v = r[i]; for (j = i - 1; j >= 1 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
    return n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
  }
  function verdict(value, limit) { return value <= limit ? "met" : "NOT met" }
  {
    delete t
    for (i = 1; i <= NF; i++) { split($i, kv, "="); t[kv[1]] = kv[2] }
  }
  FILENAME ~ /starts/ {
    s++
    big[s] = t["big"]; empty[s] = t["empty"]; mid[s] = t["mid"]; term[s] = t["term"]
    bigkb[s] = t["big_rss"]; barekb[s] = t["bare_rss"]
    startup[s] = t["big"] / t["empty"]; memory[s] = t["big_rss"] / t["bare_rss"]
  }
  FILENAME ~ /rest/ {
    r++
    shown[r] = t["shown"]; minimised[r] = t["minimised"]; waking[r] = t["waking"]; ticking[r] = t["ticking"]
    wake[r] = t["wake"]
    smallkb[r] = t["small_rss"]; restkb[r] = t["bare_rss"]; rest[r] = t["small_rss"] / t["bare_rss"]
  }
  END {
    printf "== Medians (%d start-up rounds, %d rounds at rest)\n", rounds, idle
    m = median(startup, s)
    printf "  %-50s %.2f s vs %.2f s: %.2fx   target <= 2x: %s\n", "start-up, 200,000 files vs an empty list",
      median(big, s), median(empty, s), m, verdict(m, 2)
    m = median(mid, s)
    printf "  %-50s %.2f s   target <= 0.5 s: %s\n", "start-up, 40,000 files", m, verdict(m, 0.5)
    m = median(memory, s)
    printf "  %-50s %.1f MB vs %.1f MB: %.2fx   target <= 2.3x: %s\n", "memory, 200,000 files vs the bare window",
      median(bigkb, s) / 1024, median(barekb, s) / 1024, m, verdict(m, 2.3)
    m = median(term, s)
    printf "  %-50s %.3f s   target <= 0.3 s: %s\n", "SIGTERM to exit, 200,000 files (saved whole)", m, verdict(m, 0.3)
    m = median(shown, r)
    printf "  %-50s %.3f ms/s   target <= 0.5 ms/s: %s\n", "CPU counting down, window shown", m, verdict(m, 0.5)
    printf "  %-50s %.3f ms/s woken doing nothing, %.3f ms/s counting down in a QLabel\n",
      "  for scale, the bare window:", median(waking, r), median(ticking, r)
    printf "  %-50s %.3f ms/s woken doing nothing\n", "  and a process as big, without Qt or X:", median(wake, r)
    m = median(minimised, r)
    printf "  %-50s %.3f ms/s   target <= 0.15 ms/s: %s\n", "CPU counting down, window minimised", m, verdict(m, 0.15)
    m = median(rest, r)
    printf "  %-50s %.1f MB vs %.1f MB: %.2fx   target <= 1.2x: %s\n", "memory, 1,000 files vs the bare window",
      median(smallkb, r) / 1024, median(restkb, r) / 1024, m, verdict(m, 1.2)
  }' "$work/starts.txt" "$work/rest.txt"
