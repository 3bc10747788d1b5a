#!/usr/bin/env bash
# Runs a command against a private Xvfb and returns the command's exit code:
#   tests/with-xvfb.sh COMMAND [ARGS...]
# The server takes the first free display number (-displayfd), keeps its state between
# clients (-noreset, so a wallpaper left by one client is still there for the next), and goes
# away with this script, even when the script itself is killed.
# XVFB_SCREEN sets the screen, 1280x800x24 by default. The command finds the server's process
# id in XVFB_PID.
set -uo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 1
setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x800x24}" \
  -noreset -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The display number is written once the server accepts connections.
for _ in $(seq 200); do
  [[ -s $dir/display ]] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
display=:$(head -n 1 "$dir/display")
for _ in $(seq 100); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.05
done
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb on $display does not answer" >&2
  exit 1
fi

# The command runs with the server as its display; it is not asked to start another one.
# XVFB_PID lets it end the server, as a session ending would.
env -u PICTAVO_XVFB_RUN DISPLAY="$display" PICTAVO_XVFB_DISPLAY="$display" XVFB_PID="$xvfb" "$@"
status=$?
exit "$status"
