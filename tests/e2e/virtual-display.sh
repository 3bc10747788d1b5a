#!/usr/bin/env bash
# tools/virtual-display.sh, as the README's run command uses it with no display: the real
# pictavo shows its window in the virtual display the script says, and when pictavo ends, the
# script ends too and takes its Xvfb and openbox with it; and the same when the script itself
# is told to end (SIGTERM), pictavo then saving as it does on SIGTERM.
#   virtual-display.sh   (PICTAVO_TEST_BIN names the folder holding pictavo)
set -uo pipefail

bin=${PICTAVO_TEST_BIN:?}
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/virtual-display-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
runner=
cleanup() {
  [[ -n $runner ]] && kill -TERM "$runner" 2>/dev/null && wait "$runner" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- the script's output:" >&2
  cat "$work/out" >&2
  [[ -n $runner ]] && { echo "--- its programs:" >&2; ps -o pid=,stat=,comm=,args= --ppid "$runner" >&2; }
  exit 1
}
poll() { # SECONDS COMMAND...
  local tries=$(($1 * 20)); shift
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || return 1
    sleep 0.05
  done
}
# children PID: the processes whose parent is PID.
children() { ps -o pid= --ppid "$1" | tr -d ' '; }
# named NAME: the runner's child (setpriv has exec'd it) running NAME.
named() { local pid; for pid in $(children "$runner"); do [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$1" ]] && echo "$pid"; done; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# start: runs the script on pictavo and waits for its window; sets display, pictavo, xvfb, wm.
start() {
  : >"$work/out"
  "$tools/virtual-display.sh" "$bin/pictavo" >"$work/out" 2>&1 &
  runner=$!
  poll 20 grep -q 'virtual X display' "$work/out" || fail "no word of the virtual display"
  display=$(grep -o 'virtual X display (:[0-9]*' "$work/out" | grep -o ':[0-9]*')
  [[ -n $display ]] || fail "the display is not named"
  grep -q "DISPLAY=$display import -window root" "$work/out" || fail "no screenshot command"
  grep -q 'VNC viewer' "$work/out" || fail "no word of how to reach it with a VNC viewer"
  poll 20 env DISPLAY="$display" xdotool search --onlyvisible --name '^Pictavo' ||
    fail "no Pictavo window shown on $display; its windows: $(DISPLAY=$display xwininfo -root -tree 2>&1 | grep '"' | head -20)"
  pictavo=$(named pictavo); xvfb=$(named Xvfb); wm=$(named openbox)
  [[ -n $pictavo && -n $xvfb && -n $wm ]] || fail "pictavo, Xvfb and openbox are not all running ($pictavo/$xvfb/$wm)"
}
# ended: the script, Xvfb and openbox all gone, and the display free again.
ended() {
  poll 20 gone "$runner" || fail "the script still runs after pictavo ended"
  wait "$runner"
  status=$?
  runner=
  poll 10 gone "$xvfb" || fail "Xvfb ($display) still runs"
  poll 10 gone "$wm" || fail "openbox still runs"
  ! env DISPLAY="$display" xdpyinfo >/dev/null 2>&1 || fail "$display still answers"
}

# Pictavo ends (as by its window's close, here by SIGTERM to it alone): everything goes.
start
kill -TERM "$pictavo"
ended
((status == 0)) || fail "the script's status is $status after pictavo ended well"
echo "pictavo ended: the script, Xvfb $display and openbox ended with it"

# The script is told to end: pictavo is ended with it, and saves as on SIGTERM.
start
rm -f "$XDG_CONFIG_HOME/Trelvane.ini"
kill -TERM "$runner"
poll 20 gone "$pictavo" || fail "pictavo still runs after the script was told to end"
ended
[[ -s $XDG_CONFIG_HOME/Trelvane.ini ]] || fail "pictavo did not save on its way out"
echo "the script told to end: pictavo saved and ended, Xvfb $display and openbox with it"
