#!/usr/bin/env bash
# Runs a program in a virtual X display of its own, with openbox as window manager, and ends
# both when the program ends (or when this script is interrupted or killed):
#   tools/virtual-display.sh PROGRAM [ARGS...]
# The display is the first free one (Xvfb -displayfd). How to look at it and use it is printed
# before the program starts. Exits with the program's status.
# VIRTUAL_SCREEN sets the screen, 1280x800x24 by default.
set -uo pipefail

if (($# == 0)); then
  echo "usage: $0 PROGRAM [ARGS...]" >&2
  exit 2
fi
for needed in Xvfb openbox xdpyinfo xprop; do
  command -v "$needed" >/dev/null || { echo "$0: $needed is not installed" >&2; exit 1; }
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX") || exit 1
pids=()
# Last started, first ended, each awaited: the program still has its display while it saves.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 129' HUP
trap 'exit 130' INT

# pdeathsig: the server also goes when this script is killed outright. -noreset: without it
# the server resets when its last client leaves, and a client connecting just then (openbox,
# after the checks below) is turned away.
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 "${VIRTUAL_SCREEN:-1280x800x24}" \
  -noreset -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
pids+=($!)
for _ in $(seq 200); do
  [[ -s $dir/display ]] && break
  if ! kill -0 "${pids[0]}" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
[[ -s $dir/display ]] || { echo "$0: Xvfb gave no display number within 10 s" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$dir/display")
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
setpriv --pdeathsig TERM -- openbox --sm-disable >"$dir/openbox.log" 2>&1 &
pids+=($!)
# The program's window is mapped once the window manager is there to take it, not while it
# takes over the screen.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  if ! kill -0 "${pids[1]}" 2>/dev/null; then
    echo "$0: openbox did not start:" >&2
    cat "$dir/openbox.log" >&2
    exit 1
  fi
  sleep 0.05
done

echo "No display found: running ${1##*/} in a virtual X display ($DISPLAY, ${VIRTUAL_SCREEN:-1280x800x24})."
echo "  See it:  DISPLAY=$DISPLAY import -window root screenshot.png"
if command -v x11vnc >/dev/null; then
  echo "  Use it from a VNC viewer: x11vnc -display $DISPLAY -localhost -forever, then connect the viewer to localhost:5900"
else
  echo "  Use it from a VNC viewer: apt-get install x11vnc, then x11vnc -display $DISPLAY -localhost -forever and"
  echo "  connect the viewer to localhost:5900"
fi
echo "  Both end when ${1##*/} ends."

"$@" &
pids+=($!)
wait "${pids[-1]}"
status=$?
unset 'pids[-1]'
exit "$status"
