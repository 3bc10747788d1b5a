#!/usr/bin/env bash
# The real pictavo in a Wayland session with no X server at all: a headless sway with Xwayland
# disabled. Its window must map (seen in sway's tree), the wallpaper must switch on the
# schedule (read back with grim), its tray icon must reach the tray through the session bus,
# and a later `pictavo --next` must reach it.
#   native-wayland.sh     PICTAVO_TEST_BIN names the folder of pictavo, settingsvalue, trayhost
# As root it runs itself again as nobody: sway refuses to run as root.
set -uo pipefail

bin=${PICTAVO_TEST_BIN:?}
source "$(dirname "$0")/as-nobody.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/native-wayland.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No X server anywhere, and no platform named for Qt: the program picks its own.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK XDG_SESSION_TYPE QT_QPA_PLATFORM XAUTHORITY
export XDG_CURRENT_DESKTOP=sway
ini=$XDG_CONFIG_HOME/Trelvane.ini

# The programs this script started, ended by their ids, the last started first.
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
check=native-wayland
source "$(dirname "$0")/check-steps.sh"

# A session bus of the run's own, as a session has one.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
start bus dbus-daemon --session --nofork --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS"
wait_for 10 "the session bus" test -S "$XDG_RUNTIME_DIR/bus"

# sway, headless, one 1280x800 output, no Xwayland; the program's window floats in the middle,
# so that the background shows around it.
cat >"$work/sway.config" <<'EOF'
xwayland disable
output HEADLESS-1 mode 1280x800
for_window [app_id="app.pictavo.Pictavo"] floating enable
EOF
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman start sway sway -c "$work/sway.config"
wait_for 20 "sway's Wayland socket" sh -c 'ls "$XDG_RUNTIME_DIR" | grep -q "^wayland-[0-9]*\$"'
WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -m 1 '^wayland-[0-9]*$')
export WAYLAND_DISPLAY
wait_for 10 "sway's IPC socket" sh -c 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock'
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n 1)
export SWAYSOCK
wait_for 10 "sway's first frame" grim "$work/first.png"

# The screen's colour near the bottom-left corner, clear of the floating window: R, G, or what
# it is.
seen=
colour() {
  local rgb r g b
  grim -g "20,780 1x1" "$work/pixel.png" 2>/dev/null || return 1
  rgb=$(convert "$work/pixel.png" -format '%[fx:int(255*p{0,0}.r)] %[fx:int(255*p{0,0}.g)] %[fx:int(255*p{0,0}.b)]' info:)
  read -r r g b <<<"$rgb"
  if ((r > 200 && g < 60 && b < 60)); then seen=R
  elif ((g > 200 && r < 60 && b < 60)); then seen=G
  else seen="$r,$g,$b"; fi
  echo "$seen"
}
shows() { colour >/dev/null && [[ $seen == "$1" ]]; }

# Two pictures, every 3 seconds, in list order, switching on.
mkdir -p "$work/pictures"
convert -size 64x48 xc:'#ff0000' "$work/pictures/red.png"
convert -size 64x48 xc:'#00ff00' "$work/pictures/green.png"
store() { "$bin/settingsvalue" "$ini" "$1" "$2" || fail "could not store $1"; }
store 'Image Files' "$work/pictures/red.png||MySeparator||$work/pictures/green.png"
store Text1 0; store Text2 0; store Text3 3; store Check1 0; store StartStopState On
store Snapshot x

# A tray, as the session bus shows one on Wayland (a StatusNotifierWatcher with its host).
start trayhost "$bin/trayhost"
wait_for 10 "the tray host on the bus" grep -q '^ready' "$work/trayhost.log"

start pictavo "$bin/pictavo"
app=${pids[-1]}
# The window, mapped on sway's output: a node of the program's process that is visible.
mapped() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def nodes(n):
    yield n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from nodes(c)
sys.exit(0 if any(n.get("pid") == int(sys.argv[1]) and n.get("visible") for n in nodes(json.load(sys.stdin))) else 1)' "$app"
}
wait_for 30 "the program's window in sway's tree" mapped
kill -0 "$app" 2>/dev/null || fail "the program ended"
note "the window is mapped, with no X server (app_id $(swaymsg -t get_tree | grep -o '"app_id": "[^"]*"' | sort -u | tr '\n' ' '))"

# The tray icon, as a StatusNotifierItem: registered with the tray, and shown.
wait_for 10 "the tray icon to register with the tray" grep -q '^registered ' "$work/trayhost.log"
read -r _ item path < <(grep -m 1 '^registered ' "$work/trayhost.log")
status=$(dbus-send --session --print-reply --dest="$item" "$path" org.freedesktop.DBus.Properties.Get \
  string:org.kde.StatusNotifierItem string:Status 2>&1 | grep -o '"[A-Za-z]*"')
[[ $status == '"Active"' ]] || fail "the tray icon's status is $status, not Active"
note "the tray icon is a StatusNotifierItem ($item), shown"

# On the schedule: one picture, then the other, then the first again.
wait_for 15 "a picture as the wallpaper" eval 'shows R || shows G'
first=$seen
second=$([[ $first == R ]] && echo G || echo R)
wait_for 10 "the schedule to switch to the other picture" shows "$second"
wait_for 10 "the schedule to switch back" shows "$first"
note "switched on the schedule: $first $second $first"

# Switching off, then --next: only the request changes the picture now.
said=$("$bin/pictavo" --toggle 2>&1) || fail "pictavo --toggle failed: $said"
[[ $said == *"switching is now off"* ]] || fail "pictavo --toggle said: $said"
colour >/dev/null; before=$seen
said=$("$bin/pictavo" --next 2>&1) || fail "pictavo --next failed: $said"
[[ $said == *"the background was changed"* ]] || fail "pictavo --next said: $said"
after=$([[ $before == R ]] && echo G || echo R)
wait_for 10 "--next to change the picture" shows "$after"
note "--next answered: $before, then $after"
kill -0 "$app" 2>/dev/null || fail "the program ended"
