#!/usr/bin/env bash
# A picture bomb set through the whole program: an 8000x8000 PNG, all transparent black, a
# file of a quarter of a megabyte that decodes into 244 MB, the next picture of Pictavo's list,
# asked for by a later start's --next, in a 1920x1080 Xvfb under openbox. Measured: the time
# until the root window shows it (or the program refuses it), the longest the window took to
# answer a _NET_WM_PING meanwhile (one every 50 ms), and the program's peak memory (VmHWM) from
# the change on. Each against a reference in the same run: the time and the answers for a
# 1920x1080 PNG, and the program's own memory before the change.
# With a second build folder, the same for its pictavo too (the program before a change, say).
#   bench/picture-bomb.sh [BUILD_DIR [OTHER_BUILD_DIR]]      (default: build)
# Targets: peak memory within the 300 MB allowed; the longest wait well under a second.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("${1:-build}")
[[ -n ${2:-} ]] && builds+=("$2")

tools/deps.sh openbox xdotool
for build in "${builds[@]}"; do
  [[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target pictavo settingsvalue >/dev/null
done

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The bomb, written a row at a time; the reference, a real 1920x1080 picture.
bomb=$work/bomb-8000x8000.png
python3 - "$bomb" <<'PY'
import struct, sys, zlib
width = height = 8000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
packer = zlib.compressobj(9)
row = bytes(1 + 4 * width)
data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
              + chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
plain=$work/gradient-1920x1080.png
convert -size 1920x1080 gradient:navy-orange "$plain"

setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
display=$(head -n 1 "$work/display")
export DISPLAY=:$display
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

now() { echo "${EPOCHREALTIME/[.,]/}"; } # microseconds
pixmap() { xprop -root _XROOTPMAP_ID 2>/dev/null | awk '{ print $NF }'; }
kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# How long the window's thread takes to answer: _NET_WM_PING sent to the window every 50 ms
# until the file STOP is there, each answered by Qt on that thread, the longest wait printed in
# milliseconds.
cat >"$work/ping.py" <<'PY'
import ctypes, os, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

window, stop = int(sys.argv[1]), sys.argv[2]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
protocols = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ping = x.XInternAtom(d, b"_NET_WM_PING", 0)
x.XSelectInput(d, root, (1 << 17) | (1 << 19))  # Structure- and SubstructureNotify: answers go to the root
import select
longest = 0.0
stamp = 0
while not os.path.exists(stop):
    stamp += 1
    e = Event()
    e.message.type = 33  # ClientMessage
    e.message.window = window
    e.message.message_type = protocols
    e.message.format = 32
    e.message.l[0] = ping
    e.message.l[1] = stamp
    e.message.l[2] = window
    sent = time.monotonic()
    x.XSendEvent(d, window, 0, 0, ctypes.byref(e))
    x.XFlush(d)
    answered = False
    while not answered and time.monotonic() - sent < 30:
        while not answered and x.XPending(d):
            got = Event()
            x.XNextEvent(d, ctypes.byref(got))
            answered = (got.message.type == 33 and got.message.l[0] == ping
                        and got.message.l[1] == stamp)
        if not answered:
            select.select([x.XConnectionNumber(d)], [], [], 0.01)
    longest = max(longest, time.monotonic() - sent)
    time.sleep(0.05)
print(int(longest * 1000))
PY

# Whether the change is over: the root window shows another pixmap than BEFORE, or the program
# reports why not in its error box.
changed() { [[ $(pixmap) != "$1" ]] || xdotool search --onlyvisible --name '^Application Error$' >/dev/null 2>&1; }

# change BIN PICTAVO_PID WINDOW: one `--next`, timed until it is over; prints "MILLISECONDS
# LONGEST_PING_MS PEAK_KB REFUSED".
change() {
  local bin=$1 app=$2 window=$3 before start pinger
  before=$(pixmap)
  rm -f "$work/stop"
  python3 "$work/ping.py" "$window" "$work/stop" >"$work/longest" &
  pinger=$!
  echo 5 >"/proc/$app/clear_refs" # VmHWM from here on
  start=$(now)
  "$bin/pictavo" --next >/dev/null 2>&1 &
  pids+=($!)
  until changed "$before" || (($(now) - start > 60000000)); do sleep 0.02; done
  local took=$((($(now) - start) / 1000))
  touch "$work/stop"
  wait "$pinger"
  echo "$took $(cat "$work/longest") $(kb "$app" VmHWM) $([[ $(pixmap) == "$before" ]] && echo yes || echo no)"
}

for build in "${builds[@]}"; do
  bin=$(realpath "$build/bin")
  export XDG_CONFIG_HOME=$work/config-${#pids[@]} XDG_RUNTIME_DIR=$work/runtime-${#pids[@]}
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  ini=$XDG_CONFIG_HOME/Trelvane.ini
  for kv in "Image Files=$plain||MySeparator||$bomb" "StartStopState=Off" "Check1=0" "Snapshot=x"; do
    "$bin/settingsvalue" "$ini" "${kv%%=*}" "${kv#*=}"
  done
  "$bin/pictavo" >"$XDG_CONFIG_HOME/pictavo.log" 2>&1 &
  app=$!
  pids+=("$app")
  window=$(xdotool search --sync --onlyvisible --name '^Pictavo$' | head -n 1)
  sleep 1
  idle=$(kb "$app" VmRSS)
  read -r plain_ms plain_wait _ _ < <(change "$bin" "$app" "$window")
  read -r bomb_ms bomb_wait peak refused < <(change "$bin" "$app" "$window")
  echo "== $bin"
  echo "  1920x1080 PNG (reference): shown after $plain_ms ms, the window answered within $plain_wait ms at most"
  awk -v ms="$bomb_ms" -v ref="$plain_ms" -v wait="$bomb_wait" -v refwait="$plain_wait" \
    -v peak="$peak" -v idle="$idle" 'BEGIN {
    printf "  8000x8000 PNG bomb: done after %d ms (%.1fx the reference), the window answered within %d ms at most (%.1fx)\n",
      ms, ms / ref, wait, wait / (refwait > 0 ? refwait : 1)
    printf "  peak memory %d MB (%.1fx its %d MB before the change); within the 300 MB allowed: %s; answered well within a second: %s\n",
      peak / 1024, peak / idle, idle / 1024, (peak <= 300 * 1024 ? "yes" : "NO"), (wait < 500 ? "yes" : "NO")
  }'
  if [[ $refused == yes ]]; then echo "  the bomb was refused, its report shown in the error box"; fi
  kill "$app"
  wait "$app" 2>/dev/null || true
done
