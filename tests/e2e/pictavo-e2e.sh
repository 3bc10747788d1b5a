#!/usr/bin/env bash
# End-to-end: the real pictavo in a real X server (run under with-xvfb.sh), with openbox as
# window manager, driven by xdotool, judged by the settings file and the root window.
#   pictavo-e2e.sh CASE     (PICTAVO_TEST_BIN names the folder holding pictavo)
# Every program the script starts it ends by the process id it recorded when starting it, and
# it waits for states (a window mapped, a process gone, a value stored, a colour drawn), each
# within a bound and failing with what did not come; the few pauses that stay are about time
# itself and say so.
set -uo pipefail

case_name=${1:?case}
bin=${PICTAVO_TEST_BIN:?}
# A case that fills up a disk of its own runs in a mount namespace of its own, where it mounts
# that disk and nothing outside sees it (root only).
if [[ $case_name == disk-full-* && -z ${PICTAVO_E2E_OWN_MOUNTS:-} ]]; then
  ((EUID == 0)) || { echo "[$case_name] skipped: mounting a disk of its own takes root"; exit 77; }
  PICTAVO_E2E_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pictavo-e2e.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ini=$XDG_CONFIG_HOME/Trelvane.ini
app= # the pictavo under test, and its main window
win=
program=$bin/pictavo # the executable start_pictavo starts
build=${PICTAVO_BUILD_DIR:-} # the build tree, for the cases that install it
purge= # set while the package a case installed is installed

# The programs this script started, in the order it started them.
pids=()
started() { pids+=("$1"); }
exited() { ! kill -0 "$1" 2>/dev/null; }
# Whether PID is still a child of this script, not yet reaped: once reaped, the number may by
# now be someone else's, and is left alone.
ours() {
  local stat ppid
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) } # what follows the command name, which may hold anything
  read -r _ ppid _ <<<"$stat"
  [[ $ppid == "$$" ]]
}
# Every program this script started and that is still running is asked to end (SIGTERM), all
# at once, then reaped; one still there after 10 s is killed.
cleanup() {
  local pid
  for pid in "${pids[@]}"; do ours "$pid" && kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    if ours "$pid"; then poll 10 exited "$pid" || kill -KILL "$pid" 2>/dev/null; fi
    wait "$pid" 2>/dev/null
  done
  [[ -n $purge ]] && apt-get remove --purge -y -qq pictavo >/dev/null 2>&1
  # A disk a case mounted goes before the folder it is on.
  [[ -n ${PICTAVO_E2E_OWN_MOUNTS:-} ]] && umount "$XDG_CONFIG_HOME" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case_name]: $*" >&2
  [[ -f $ini ]] && { echo "--- settings:" >&2; head -c 2000 "$ini" >&2; echo >&2; }
  [[ -s $work/pictavo.log ]] && { echo "--- pictavo's output:" >&2; tail -n 40 "$work/pictavo.log" >&2; }
  exit 1
}
note() { echo "[$case_name] $*"; }

# Microseconds on the wall clock, as now_us.
clock() { now_us=${EPOCHREALTIME/[.,]/}; now_us=$((10#$now_us)); }
# poll SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds (0) or SECONDS have
# passed (1).
poll() {
  clock
  local end=$((now_us + $1 * 1000000)); shift
  until "$@" >/dev/null 2>&1; do
    clock
    ((now_us < end)) || return 1
    sleep 0.05
  done
}
# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; when it has not within
# SECONDS, the case fails naming WHAT, the state that did not come.
wait_for() {
  local limit=$1 what=$2; shift 2
  poll "$limit" "$@" || fail "waited $limit s for $what"
}

# A session bus of the run's own: without one, the toolkit's D-Bus library would autolaunch a
# bus (dbus-launch and a daemon) that the script did not start and could not end; with the
# caller's, the program would talk to the caller's desktop. It starts beside the window
# manager; it prints its address once it takes connections, which start_pictavo waits for.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
dbus-daemon --session --nofork --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS" --print-address=3 \
  3>"$work/bus" >/dev/null 2>&1 &
started $!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
start_wm() {
  openbox --sm-disable >/dev/null 2>&1 &
  started $!
  wait_for 10 "openbox to manage the screen" wm_running
}
# Whether a tray manager owns the system tray selection, the one a tray icon looks for.
tray_running() {
  python3 -c 'import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)'
}
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 200 --height 24 --transparent false \
    >/dev/null 2>&1 &
  started $!
  wait_for 10 "trayer to take the system tray selection" tray_running
}
# The main window, framed by openbox, and the tray icon's own small window, embedded in the
# tray, both of class pictavo; the tray's balloon and tool tips, also of class pictavo, sit
# straight on the root window and are neither.
windows_by_size() { # COMPARE: "big" or "small"
  local id width parent
  for id in $(xdotool search --onlyvisible --classname '^pictavo$' 2>/dev/null); do
    read -r width parent <<<"$(xwininfo -tree -stats -id "$id" 2>/dev/null |
      awk '/Width:/ {w = $2} /Parent window id:/ {p = /\(the root window\)/ ? "root" : "held"}
           END {print w + 0, p}')"
    [[ $parent == held ]] || continue
    if [[ $1 == big && $width -gt 100 ]] || [[ $1 == small && $width -gt 0 && $width -le 64 ]]; then echo "$id"; fi
  done
}
# The big window that belongs to the pictavo under test (_NET_WM_PID, which the toolkit sets).
main_window() {
  local id
  for id in $(windows_by_size big); do
    [[ $(xdotool getwindowpid "$id" 2>/dev/null) == "$app" ]] && { echo "$id"; return 0; }
  done
  return 1
}
tray_icon() { windows_by_size small | head -n 1 | grep .; }
# The tray's balloon: a window of class pictavo of the toolkit's own (override-redirect), wider
# than a tool tip.
balloon() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^pictavo$' 2>/dev/null); do
    xwininfo -stats -id "$id" 2>/dev/null |
      awk '/Width:/ {w = $2} /Override Redirect State: yes/ {o = 1} END {exit !(w > 200 && o)}' &&
      { echo "$id"; return 0; }
  done
  return 1
}
# The main window of the pictavo under test, also when it is not on the screen: its own window
# over 100 px wide, not one of the toolkit's override-redirect ones (balloons, tool tips).
program_window() {
  local id
  for id in $(xdotool search --classname '^pictavo$' 2>/dev/null); do
    [[ $(xdotool getwindowpid "$id" 2>/dev/null) == "$app" ]] || continue
    xwininfo -stats -id "$id" 2>/dev/null |
      awk '/Width:/ {w = $2} /Override Redirect State: yes/ {o = 1} END {exit !(w > 100 && !o)}' &&
      { echo "$id"; return 0; }
  done
  return 1
}
last_click_us=0
click_tray_icon() {
  wait_for 10 "the tray icon to show in the tray" tray_icon
  local icon pause_us; icon=$(tray_icon) || fail "the tray icon went away"
  # A pause about time itself: a second press on the same spot within the toolkit's double-click
  # interval (400 ms) is delivered as a double click, which the icon does not take for a click.
  # Half a second from the return of the last click's xdotool (which has the server take the
  # click before it exits) to the start of this one is enough.
  clock
  pause_us=$((last_click_us + 500000 - now_us))
  ((pause_us <= 0)) || sleep "$(printf '0.%06d' "$pause_us")"
  origin "$icon"; xdotool mousemove $((X + 8)) $((Y + 8)) click 1
  clock; last_click_us=$now_us
}
start_pictavo() {
  wait_for 10 "the session bus to take connections" test -s "$work/bus"
  "$program" "$@" >"$work/pictavo.log" 2>&1 &
  app=$!; started "$app"
  wait_for 30 "the program's window (class pictavo, over 100 px wide) to show" main_window
  win=$(main_window) || fail "the window went away"
}
ended() { exited "$app"; }
# end_wait SECONDS WHAT: waits for the pictavo under test to end by itself and reaps it.
end_wait() {
  wait_for "$1" "$2" ended
  wait "$app" 2>/dev/null
}
# A stored value as the program reads it, and a value stored the way the program stores it.
setting() { "$bin/settingsvalue" "$ini" "$1"; }
store() { "$bin/settingsvalue" "$ini" "$1" "$2" || fail "could not store $1"; }
key_chord() { xdotool windowactivate --sync "$win" >/dev/null 2>&1; xdotool key --clearmodifiers "$1"; }
# The colour of the screen's pixel at X Y, as R G B numbers (0 0 0 when it cannot be read).
pixel() {
  local hex
  hex=$(import -window root -depth 8 -crop "1x1+$1+$2" txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1)
  hex=${hex#\#}
  if [[ ${#hex} == 6 ]]; then echo $((16#${hex:0:2})) $((16#${hex:2:2})) $((16#${hex:4:2})); else echo 0 0 0; fi
}
# The root window's colour near the bottom-left corner, as the strongest channel: R, G or B
# (JPEG pictures don't keep their colours exact).
root_colour() {
  local r g b max min
  read -r r g b <<<"$(pixel 20 780)"
  max=$((r > g ? (r > b ? r : b) : (g > b ? g : b))) min=$((r < g ? (r < b ? r : b) : (g < b ? g : b)))
  if ((max > 160 && r + g + b - max - min < 90)); then
    if ((r == max)); then echo R; elif ((g == max)); then echo G; else echo B; fi
  else
    echo -
  fi
}
# Whether the pixel at X Y is a selection highlight: saturated, where a list's rows are
# otherwise white or grey and its text black.
highlighted() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2")"
  (((r > g ? (r > b ? r : b) : (g > b ? g : b)) - (r < g ? (r < b ? r : b) : (g < b ? g : b)) > 60))
}
# Where a window's client area starts on the screen (xwininfo, which counts no frame).
origin() { eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $NF} /Absolute upper-left Y/ {print "Y=" $NF}')"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unviewable() { ! viewable "$1"; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | grep -o 'window state: [A-Za-z]*' | awk '{print $3}'; }
iconic() { [[ $(wm_state "$1") == Iconic ]]; }
withdrawn() { local state; state=$(wm_state "$1"); [[ -z $state || $state == Withdrawn ]]; }
stored_line() { grep -q "$1" "$ini"; }

picture() { convert -size 64x48 "xc:$2" "$1"; }
# Whether the screen near the bottom-left corner is black: the blank picture, stretched (four
# pixels, as Xvfb's own root pattern has black pixels too).
root_black() {
  [[ $(pixel 20 780) == "0 0 0" && $(pixel 21 780) == "0 0 0" && $(pixel 20 781) == "0 0 0" &&
     $(pixel 21 781) == "0 0 0" ]]
}
# Whether a picture is drawn there: neither black nor white, which is all Xvfb's root holds.
root_picture() {
  local at p
  for at in "20 780" "21 781"; do
    p=$(pixel $at)
    [[ $p != "0 0 0" && $p != "255 255 255" ]] || return 1
  done
}
# The blank picture and a wallpaper from the playlist, each through its key, show that the
# program found the files it ships.
blank_then_change() {
  key_chord ctrl+shift+b
  wait_for 10 "Ctrl+Shift+B to blank the desktop" root_black
  key_chord ctrl+shift+c
  wait_for 10 "Ctrl+Shift+C to set a picture as the wallpaper" root_picture
}
# Starts the program with a stored value it cannot use: start-up reports it in a box, and
# waits there until the box is answered.
start_to_a_startup_report() {
  store Check1 7 # not an order
  start_wm
  wait_for 10 "the session bus to take connections" test -s "$work/bus"
  "$bin/pictavo" >"$work/pictavo.log" 2>&1 &
  app=$!; started "$app"
  wait_for 30 "start-up's report to show" xdotool search --onlyvisible --name '^Application Error$'
}

# A box of the program under test: a framed window of its own that is not its main window.
open_box() {
  local id
  for id in $(windows_by_size big); do
    [[ $id != "$win" && $(xdotool getwindowpid "$id" 2>/dev/null) == "$app" ]] && { echo "$id"; return 0; }
  done
  return 1
}
# held_by_a_box OPTION SAID: pictavo OPTION, asked while a box is open, outlasts a start's
# patience unanswered, and is carried out once every box is answered: it ends with 0, saying
# SAID, and once, the settings showing only its one change.
held_by_a_box() {
  local option=$1 said=$2 log=$work/held.log asking status box before
  before=$(grep '^StartStopState=' "$ini")
  "$bin/pictavo" "$option" >"$log" 2>&1 &
  asking=$!; started "$asking"
  # A pause about time itself: the request must outlast a start's 5 s of patience.
  sleep 7
  exited "$asking" && fail "pictavo $option ended while a box was open: $(cat "$log")"
  [[ $(grep '^StartStopState=' "$ini") == "$before" ]] ||
    fail "pictavo $option was carried out while a box was open"
  clock; local end=$((now_us + 30000000))
  until exited "$asking"; do
    box=$(open_box) && xdotool windowactivate --sync "$box" key Return >/dev/null 2>&1
    clock; ((now_us < end)) || fail "pictavo $option did not end once the boxes were answered"
    sleep 0.2
  done
  wait "$asking"; status=$?
  ((status == 0)) || fail "pictavo $option ended with $status: $(cat "$log")"
  grep -q "$said" "$log" || fail "pictavo $option said: $(cat "$log")"
}

case $case_name in
first-start)
  start_wm
  start_pictavo
  wait_for 10 "the first start to store settings" test -s "$ini"
  [[ -n $(setting Snapshot) ]] || fail "the sample list was not stored"
  [[ $(setting Option3) == True && $(setting Text2) == 30 ]] || fail "schedule defaults not restored"
  # Any write gives the file a new inode (the program replaces it whole) or a new modification
  # time to the nanosecond, so there is no need to let the clock's second turn first.
  before=$(stat -c '%i %y %s' "$ini")
  "$bin/pictavo" >"$work/second.log" 2>&1 &
  second=$!; started "$second"
  wait_for 10 "the second copy to end by itself" exited "$second"
  wait "$second"; [[ $? == 0 ]] || fail "the second copy failed: $(cat "$work/second.log")"
  [[ $(stat -c '%i %y %s' "$ini") == "$before" ]] || fail "the second copy wrote settings"
  [[ $(windows_by_size big | wc -l) == 1 ]] || fail "two windows"
  # The button says "Turn Off": Ctrl+Shift+T turns switching off.
  key_chord ctrl+shift+t
  wait_for 10 "Ctrl+Shift+T to store switching off (StartStopState=Off)" stored_line '^StartStopState=Off'
  wmctrl -i -c "$win"
  end_wait 10 "the program to end once its window was closed"
  [[ -z $(setting 'Image Files') && -z $(setting Listview5) ]] || fail "lists not stored empty"
  "$bin/settingsvalue" "$ini" 'Image Files' >/dev/null || fail "Image Files not written at close"
  ;;

stored-state)
  pics=$work/pics; mkdir -p "$pics/folder"
  picture "$pics/red.png" '#ff0000'; picture "$pics/blue.png" '#0000ff'; picture "$pics/folder/green.jpg" '#00ff00'
  store 'Image Files' "$pics/red.png||MySeparator||$pics/blue.png"
  store Listview5 "$pics/folder/"
  store Text2 0; store Text3 2; store Check1 0; store StartStopState Off; store Snapshot x
  start_wm
  start_pictavo
  # Nothing to wait for here but time: stored off, with a 2-second interval, a program that
  # switched anyway would do so on the second tick of its one-second timer, about 2 s after
  # loading, which it does before showing the window. So the root window is watched for 3 s,
  # the last look at the end.
  clock; end=$((now_us + 3000000))
  while :; do
    [[ $(root_colour) == - ]] || fail "switched while off"
    clock; ((now_us < end)) || break
    sleep 0.2
  done
  key_chord ctrl+shift+t
  # Each picture stays 2 s; a look every 0.2 s or so sees them all, in turn.
  seen=()
  clock; end=$((now_us + 30000000))
  while clock; ((${#seen[@]} < 4 && now_us < end)); do
    c=$(root_colour)
    if [[ $c != - && (${#seen[@]} == 0 || ${seen[-1]} != "$c") ]]; then seen+=("$c"); fi
    sleep 0.2
  done
  note "root colours in turn: ${seen[*]}"
  # The two files, then the folder's picture, then round again.
  [[ "${seen[*]}" == "R B G R" ]] || fail "wrong order within 30 s: ${seen[*]}"
  ;;

close-by-wm | close-by-sigterm | close-by-sigint | close-by-sighup)
  store 'Image Files' '/srv/a b/1.jpg||MySeparator||/srv/zoë/"2".jpg||MySeparator||/srv/x=y,z;w/3.gif'
  store Listview5 '/srv/F1/;/srv/F 2/'
  store Snapshot x
  start_wm
  start_pictavo
  stored_files=$(setting 'Image Files'); stored_folders=$(setting Listview5)
  # Take the lists out of the file behind the program's back: only the close can put them back.
  sed -i '/^Image%20Files=/d;/^Listview5=/d' "$ini"
  case $case_name in
  close-by-wm) wmctrl -i -c "$win" ;;
  close-by-sigterm) kill -TERM "$app" ;;
  close-by-sigint) kill -INT "$app" ;;
  close-by-sighup) kill -HUP "$app" ;;
  esac
  end_wait 10 "the program to end"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.socket ]] || fail "the socket outlived the program"
  [[ $(setting 'Image Files') == "$stored_files" ]] || fail "file list not stored exactly: $(setting 'Image Files')"
  [[ $(setting Listview5) == "$stored_folders" ]] || fail "folder list not stored exactly"
  # And they come back.
  start_pictavo
  sed -i '/^Image%20Files=/d;/^Listview5=/d' "$ini"
  kill -TERM "$app"
  end_wait 10 "the second run to end"
  [[ $(setting 'Image Files') == "$stored_files" && $(setting Listview5) == "$stored_folders" ]] ||
    fail "lists lost across a restart"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.lock ]] || fail "the instance lock outlived the program"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.socket ]] || fail "the socket outlived the second run"
  ;;

minimise-to-tray)
  start_wm
  start_tray
  start_pictavo
  xdotool windowminimize "$win"
  wait_for 10 "the window to leave the screen when minimised" unviewable "$win"
  # openbox unmaps the window and marks it Iconic; the program then withdraws it into the tray,
  # and openbox takes the mark away. Still Iconic, it went to the taskbar.
  wait_for 10 "the window to go to the tray, not the taskbar (WM_STATE still Iconic)" withdrawn "$win"
  # The right button does nothing: no menu opens, and the window stays in the tray.
  wait_for 10 "the tray icon to show in the tray" tray_icon
  origin "$(tray_icon)"
  xdotool mousemove $((X + 8)) $((Y + 8)) click 3
  sleep 0.5
  # A menu would be a window of class pictavo straight on the root, not framed, and taller
  # than a tool tip.
  for id in $(xdotool search --onlyvisible --classname '^pictavo$' 2>/dev/null); do
    ! xwininfo -tree -stats -id "$id" 2>/dev/null |
      awk '/Height:/ {h = $2} /Parent window id:/ {root = /\(the root window\)/}
           /Override Redirect State: yes/ {o = 1} END {exit !(root && o && h > 60)}' ||
      fail "the right button on the tray icon opened a menu"
  done
  withdrawn "$win" || fail "the right button on the tray icon brought the window back"
  # The icon sits in trayer; a left click on it brings the window back.
  click_tray_icon
  wait_for 10 "a left click on the tray icon to restore the window" eval 'win=$(main_window)'
  # The second minimise of a run goes to the taskbar.
  xdotool windowminimize "$win"
  wait_for 10 "the second minimise to iconify the window" iconic "$win"
  # No pause for the program to hear of the Iconic mark: the X server sends it the property
  # change before the button press on its icon, and the program handles them in that order.
  click_tray_icon
  wait_for 10 "the tray icon to restore the iconified window" viewable "$win"
  ;;

larger-than-the-screen)
  # At twice the scale the fixed window (1064 x 399) is wider than a 1920 x 1080 screen: the
  # title bar, and the on/off and change buttons at the right (x 536 to 1056, y 365 to 392),
  # are on the screen all the same.
  [[ $(xdpyinfo | awk '/dimensions:/ {print $2}') == 1920x1080 ]] || fail "the screen is not 1920x1080"
  export QT_SCALE_FACTOR=2
  start_wm
  start_pictavo
  # The frame gets its place once the program sees it: wait for the window to settle there.
  placed() {
    local frame
    frame=$(xwininfo -tree -id "$win" | awk '/Parent window id/ {print $4}')
    origin "$frame"; frame_x=$X; frame_y=$Y
    frame_w=$(xwininfo -id "$frame" | awk '/Width:/ {print $2}')
    origin "$win"
    ((frame_y >= 0 && frame_x + frame_w <= 1920 && X + 2 * 536 >= 0 && Y + 2 * 392 <= 1080))
  }
  wait_for 10 "the title bar and the right-hand buttons to be on the screen" placed
  note "frame at $frame_x,$frame_y, $frame_w wide; window at $X,$Y"
  ;;

minimise-without-tray)
  start_wm
  start_pictavo
  xdotool windowminimize "$win"
  wait_for 10 "the window to be iconified onto the taskbar" iconic "$win"
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || wmctrl -i -a "$win"
  wait_for 10 "the window to be brought back" viewable "$win"
  ;;

autostart)
  start_wm
  start_pictavo
  origin "$win"
  # "Load this software on Windows startup" sits at (16, 20) in the frame at (8, 344).
  xdotool mousemove $((X + 8 + 16 + 8)) $((Y + 344 + 20 + 9)) click 1
  entry=$XDG_CONFIG_HOME/autostart/pictavo.desktop
  wait_for 10 "the autostart entry to be written" test -f "$entry"
  grep -qx "Exec=\"$bin/pictavo\"" "$entry" || fail "Exec line: $(grep Exec "$entry")"
  [[ $(setting 'Windows Startup') == On ]] || fail "setting not On"
  xdotool mousemove $((X + 8 + 16 + 8)) $((Y + 344 + 20 + 9)) click 1
  wait_for 10 "the autostart entry to be removed" test ! -e "$entry"
  [[ $(setting 'Windows Startup') == Off && $(setting Minimized || echo Off) == Off ]] || fail "settings not Off"
  ;;

drag-reorder)
  store 'Image Files' '/p/one.jpg||MySeparator||/p/two.jpg||MySeparator||/p/three.jpg||MySeparator||/p/four.jpg'
  store Snapshot x
  start_wm
  start_pictavo
  origin "$win"
  # Press on the file list's first row (the list starts at y 72, under a header of about 20)
  # and move down in small steps over about two more rows.
  # The carried item is the selected one, and it walks to the row under the pointer, so the
  # row at the pointer's height, looked at right of the short names, shows the highlight once
  # the program has taken each step. Waiting for that keeps the steps apart: the toolkit merges
  # pointer moves it finds queued together, and a merged move could skip a row.
  x=$((X + 60)) y=$((Y + 72 + 22)) look=$((X + 300))
  xdotool mousemove "$x" "$y" mousedown 1
  wait_for 10 "the press to pick up the first row (drawn selected)" highlighted "$look" "$y"
  for dy in 4 8 12 16 20 24 28; do
    xdotool mousemove "$x" $((y + dy))
    wait_for 10 "the carried row to follow the pointer ${dy} px down (drawn selected there)" highlighted "$look" $((y + dy))
  done
  # The order is final once the last row is reached: any move still queued lies in that row,
  # and the release moves nothing. So no pause before the release, nor before the end.
  xdotool mouseup 1
  kill -TERM "$app"
  end_wait 10 "the program to end"
  order=$(setting 'Image Files')
  note "after the drag: $order"
  # The carried item walked down one place per row passed; the others kept their order.
  [[ $order == '/p/two.jpg||MySeparator||/p/three.jpg||MySeparator||/p/one.jpg||MySeparator||/p/four.jpg' ||
     $order == '/p/two.jpg||MySeparator||/p/one.jpg||MySeparator||/p/three.jpg||MySeparator||/p/four.jpg' ]] ||
    fail "the carried item did not walk down the list: $order"
  ;;

many-files)
  python3 -c 'print("||MySeparator||".join("/srv/pictures/album %03d/picture %05d.jpg" % (i // 1000, i) for i in range(40000)), end="")' |
    "$bin/settingsvalue" "$ini" 'Image Files' - || fail "could not store the list"
  store Snapshot x
  expected=$(setting 'Image Files')
  start_wm
  start_pictavo
  sed -i '/^Image%20Files=/d' "$ini"
  kill -TERM "$app"
  end_wait 60 "the program to end"
  [[ $(setting 'Image Files') == "$expected" ]] || fail "40,000 files not stored whole"
  start_pictavo
  sed -i '/^Image%20Files=/d' "$ini"
  wmctrl -i -c "$win"
  end_wait 60 "the program to end the second time"
  [[ $(setting 'Image Files') == "$expected" ]] || fail "40,000 files lost across a restart"
  note "$(setting 'Image Files' | grep -o '||MySeparator||' | wc -l) separators kept"
  ;;

edit-survives-x-server-loss)
  store 'Image Files' '/p/one.jpg||MySeparator||/p/two.jpg||MySeparator||/p/three.jpg'
  store Snapshot x
  start_wm
  start_pictavo
  origin "$win"
  # A double-click on the file list's first row takes that file out of the list.
  xdotool mousemove $((X + 60)) $((Y + 72 + 22)) click --repeat 2 --delay 80 1
  expected='/p/two.jpg||MySeparator||/p/three.jpg'
  edit_stored() { [[ $(setting 'Image Files') == "$expected" ]]; }
  wait_for 5 "the edit to be on disk within a few seconds, with the program still running" edit_stored
  # A plain X session ending: the server goes, and the toolkit ends the program at once.
  kill -TERM "${XVFB_PID:?with-xvfb.sh names its server}"
  end_wait 10 "the program to end with its X server"
  edit_stored || fail "the edit was lost with the X server: $(setting 'Image Files')"
  ;;

sigterm-with-failing-save)
  store 'Image Files' '/srv/a.jpg'
  store Snapshot x
  start_wm
  start_pictavo
  # The settings folder becomes a file: the save at the close fails, even as root.
  mv "$XDG_CONFIG_HOME" "$work/config.kept" && echo x >"$XDG_CONFIG_HOME"
  kill -TERM "$app"
  # No box may hold the end up: it comes within 2 s, and the failure is on the error stream.
  end_wait 2 "the program to end within 2 s although its save failed"
  grep -q 'Application Error: Settings cannot be saved' "$work/pictavo.log" ||
    fail "the failed save was not written to the error stream"
  ;;

disk-full-at-close)
  # The settings on a small disk of their own, filled up while the program runs: an edit of
  # the lists can't be stored, nor at the close. The end says so on the error stream and in its
  # status, and the file stays as it was.
  mount -t tmpfs -o size=256k,mode=700 tmpfs "$XDG_CONFIG_HOME" || fail "could not mount a small disk"
  store 'Image Files' '/p/one.jpg||MySeparator||/p/two.jpg'
  store Snapshot x
  start_wm
  start_pictavo
  before=$(cat "$ini")
  dd if=/dev/zero of="$XDG_CONFIG_HOME/filler" bs=4k >/dev/null 2>&1
  origin "$win"
  # A double-click on the file list's first row takes that file out of the list.
  xdotool mousemove $((X + 60)) $((Y + 72 + 22)) click --repeat 2 --delay 80 1
  wait_for 10 "the failed save of the edit to be reported" \
    xdotool search --onlyvisible --name '^Application Error$'
  kill -TERM "$app"
  wait_for 5 "the program to end within 5 s although its save failed" ended
  wait "$app"
  status=$?
  ((status != 0)) || fail "the program ended with status 0 although the lists were not saved"
  grep -q '^pictavo: .*the disk is full' "$work/pictavo.log" ||
    fail "the lists not saved at the end were not said on the error stream, naming the full disk"
  [[ $(cat "$ini") == "$before" ]] || fail "the settings file changed on a full disk: $(cat "$ini")"
  ;;

sigterm-during-startup-report)
  store 'Image Files' '/srv/a.jpg||MySeparator||/srv/b.jpg'
  store Listview5 '/srv/F1/'
  store Snapshot x
  start_to_a_startup_report
  # Take the lists out of the file behind the program's back: only the end can put them back.
  sed -i '/^Image%20Files=/d;/^Listview5=/d' "$ini"
  kill -TERM "$app"
  end_wait 2 "the program to end within 2 s while its start-up report is open"
  [[ $(setting 'Image Files') == '/srv/a.jpg||MySeparator||/srv/b.jpg' ]] ||
    fail "the restored file list was not stored at the end: $(setting 'Image Files')"
  [[ $(setting Listview5) == '/srv/F1/' ]] || fail "the restored folder list was not stored at the end"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.socket ]] || fail "the socket outlived the program"
  ;;

requests-while-starting)
  # Ten starts with --next at once and no copy running: one becomes the copy, the others
  # hand it their request, and every one of the ten is carried out, each change once.
  pics=$work/pics; mkdir -p "$pics"
  picture "$pics/red.png" '#ff0000'; picture "$pics/green.png" '#00ff00'; picture "$pics/blue.png" '#0000ff'
  store 'Image Files' "$pics/red.png||MySeparator||$pics/green.png||MySeparator||$pics/blue.png"
  store Check1 0; store StartStopState Off; store Snapshot x
  start_wm
  wait_for 10 "the session bus to take connections" test -s "$work/bus"
  starts=()
  for i in {1..10}; do
    "$bin/pictavo" --next >"$work/next$i.log" 2>&1 &
    starts+=($!); started $!
  done
  # All but the copy end by themselves, once it has carried their request out.
  remaining() { local n=0 pid; for pid in "${starts[@]}"; do exited "$pid" || ((n++)); done; echo $n; }
  wait_for 60 "nine of the ten starts to end" eval '(( $(remaining) == 1 ))'
  for i in {1..10}; do
    pid=${starts[i - 1]}
    grep -q 'the background was changed' "$work/next$i.log" ||
      fail "start $i did not say its change was made: $(cat "$work/next$i.log")"
    if exited "$pid"; then
      wait "$pid"; status=$?
      ((status == 0)) || fail "start $i ended with $status: $(cat "$work/next$i.log")"
    else
      app=$pid
    fi
  done
  # Red, green, blue, red, ...: the tenth change shows red; one change fewer or more would not.
  wait_for 10 "the tenth change to show the red picture" eval '[[ $(root_colour) == R ]]'
  kill -TERM "$app"
  end_wait 10 "the copy to end"
  wait "$app"; status=$?
  ((status == 0)) || fail "the copy ended with $status"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.socket ]] || fail "the socket outlived the program"
  ;;

request-while-box)
  # While the copy waits on a box, start-up's or one the user opened, a request is held, for
  # longer than a start waits for silence, and carried out once, after the box, with its true
  # answer.
  store 'Image Files' '/srv/a.jpg'
  store Snapshot x
  start_to_a_startup_report
  held_by_a_box --toggle 'switching is now off'
  wait_for 10 "--toggle to store switching off" stored_line '^StartStopState=Off'
  wait_for 30 "the program's window to show" main_window
  win=$(main_window) || fail "the window went away"
  origin "$win"; xdotool mousemove $((X + 100)) $((Y + 327)) click 1 # Help: two boxes in turn
  wait_for 10 "the Help button's box to show" open_box
  held_by_a_box --toggle 'switching is now on'
  wait_for 10 "--toggle to store switching on" stored_line '^StartStopState=On'
  ;;


commands)
  # In a plain terminal, as over SSH: --help and --version need no display, and an unknown
  # option is a clear error with status 2.
  env -u DISPLAY "$bin/pictavo" --help >"$work/help" 2>&1 || fail "--help failed: $(cat "$work/help")"
  for option in --next --toggle --blank --show --version; do
    grep -q -- "$option" "$work/help" || fail "--help does not name $option"
  done
  [[ $(env -u DISPLAY "$bin/pictavo" --version) == "Pictavo "[0-9]* ]] || fail "--version says no version"
  env -u DISPLAY "$bin/pictavo" --bogus >"$work/bogus" 2>&1
  status=$?
  ((status == 2)) && grep -q "Unknown option 'bogus'" "$work/bogus" ||
    fail "an unknown option gave status $status: $(cat "$work/bogus")"

  # A WebP picture, as one added by hand: read by the image formats plugins.
  pics=$work/pics; mkdir -p "$pics"
  picture "$pics/red.webp" '#ff0000'
  store 'Image Files' "$pics/red.webp"
  store Snapshot x
  start_wm
  # No copy runs: --blank starts one, which blanks the desktop once its window is up.
  start_pictavo --blank
  wait_for 10 "--blank, with no copy running, to blank the desktop" root_black
  wait_for 10 "the started copy to say what it did" grep -q 'the desktop is set to the blank image' "$work/pictavo.log"
  # From now on each command reaches the copy that runs, and ends at once.
  ask() { # EXPECTED-MESSAGE OPTION
    local said
    said=$("$bin/pictavo" ${2:+"$2"} 2>&1) || fail "pictavo $2 failed: $said"
    [[ $said == *"$1"* ]] || fail "pictavo $2 said: $said"
  }
  ask 'the background was changed' --next
  wait_for 10 "--next to set the red picture" eval '[[ $(root_colour) == R ]]'
  ask 'switching is now off' --toggle
  wait_for 10 "--toggle to store switching off" stored_line '^StartStopState=Off'
  ask 'switching is now on' --toggle
  wait_for 10 "--toggle to store switching on" stored_line '^StartStopState=On'
  ask 'the desktop is set to the blank image' --blank
  wait_for 10 "--blank to blank the desktop" root_black
  xdotool windowminimize "$win"
  wait_for 10 "the window to be minimised" iconic "$win"
  ask 'its window is shown' --show
  wait_for 10 "--show to bring the window back" eval '[[ $(wm_state "$win") == Normal ]] && viewable "$win"'
  # A plain second start ends at once, says nothing and leaves the running copy as it is.
  xdotool windowminimize "$win"
  wait_for 10 "the window to be minimised again" iconic "$win"
  said=$("$bin/pictavo" 2>&1) || fail "a second start failed: $said"
  [[ -z $said ]] || fail "a second start said: $said"
  sleep 0.5
  iconic "$win" || fail "a second start brought the minimised window back"
  ask 'its window is shown' --show
  wait_for 10 "--show to bring the window back" viewable "$win"
  [[ $(windows_by_size big | wc -l) == 1 ]] || fail "two windows"
  ;;

nothing-to-show)
  # With both lists empty, --next has nothing to change to: it says so and ends with 1, and
  # the running copy shows no box for it.
  store Snapshot x
  start_wm
  start_pictavo
  said=$("$bin/pictavo" --next 2>&1) && fail "pictavo --next with empty lists ended with 0: $said"
  [[ $said == *'the background was not changed: the lists hold no pictures'* ]] ||
    fail "pictavo --next said: $said"
  [[ $(windows_by_size big | wc -l) == 1 ]] || fail "a box opened"
  ;;

screen-reader)
  # The real program as a screen reader reads it, over AT-SPI: the schedule's time and day
  # boxes by the choices they belong to, and the folder list a single column of folders.
  store Snapshot x
  store Listview5 '/p/A/; ;/p/B/'
  start_wm
  wait_for 10 "the session bus to take connections" test -s "$work/bus"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  started $!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  start_pictavo
  tree() { /usr/bin/python3 "${BASH_SOURCE[0]%/*}/accessible-tree.py" >"$work/tree" 2>/dev/null; }
  wait_for 20 "the program to show in the accessibility tree" tree
  for wanted in 'spin button|Daily' 'combo box|Weekly day' 'table|Image folders columns=1' \
    'table|Image files columns=1'; do
    grep -qF -- "$wanted" "$work/tree" || fail "no \"$wanted\" in the tree: $(cat "$work/tree")"
  done
  ;;

start-in-tray)
  # Started in the tray ("Start in system tray" ticked), the window waits there; one left click
  # on the icon brings it back, however long after the start it comes. Repeated, as the start
  # races the window manager. TRAY_STARTS sets how many times (20 by default).
  store Snapshot x
  store Minimized On
  start_wm
  start_tray
  for ((round = 1; round <= ${TRAY_STARTS:-20}; round++)); do
    rm -f "$work/pictavo.log"
    "$program" >"$work/pictavo.log" 2>&1 &
    app=$!; started "$app"
    wait_for 30 "round $round: the program's window to exist" program_window
    win=$(program_window)
    wait_for 10 "round $round: the window to wait in the tray (withdrawn)" withdrawn "$win"
    wait_for 10 "round $round: the tray icon to show in the tray" tray_icon
    if ((round == 1)); then
      # The balloon saying where the window went points at the icon, at the screen's top
      # right (trayer's place), not at its top-left corner.
      wait_for 10 "the balloon to show" balloon
      origin "$(balloon)"
      ((X > 640)) || fail "the balloon is at $X,$Y, far from the tray icon at the top right"
    fi
    # A user looks for the icon a while after the start; the pause varies over the rounds.
    sleep "$((round % 4)).$((round * 3 % 10))"
    if ((round == 2)); then
      # pictavo --show does what the click does, and says so only once it has.
      said=$("$bin/pictavo" --show 2>&1) || fail "pictavo --show failed: $said"
      [[ $said == *'its window is shown'* ]] || fail "pictavo --show said: $said"
      win=$(main_window) || fail "pictavo --show said the window is shown, and it is not"
    else
      click_tray_icon
    fi
    wait_for 10 "round $round: one left click on the tray icon to show the window" \
      eval 'win=$(main_window) && [[ $(wm_state "$win") == Normal ]]'
    grep -q 'qt\.qpa' "$work/pictavo.log" && fail "round $round: the toolkit warned: $(cat "$work/pictavo.log")"
    wmctrl -i -c "$win"
    end_wait 10 "round $round: the program to end once its window was closed"
    store Minimized On
  done
  ;;

no-runtime-folder)
  # A session without XDG_RUNTIME_DIR, where Qt's own choice, $TMPDIR/runtime-$USER, is another
  # user's, and another user has left a pictavo.lock and a pictavo.socket in the shared
  # temporary folder: the lock and the socket go in a folder of this user's alone in it.
  ((EUID == 0)) || { note "skipped: only root can leave files of another user's"; exit 77; }
  tmp=$work/tmp own=$work/tmp/pictavo-$EUID
  mkdir -p "$tmp" "$tmp/runtime-$(id -un)" && chmod 1777 "$tmp"
  printf 'not yours' >"$tmp/pictavo.lock" && printf 'not yours' >"$tmp/pictavo.socket"
  chown -R 65534:65534 "$tmp/runtime-$(id -un)" "$tmp/pictavo.lock" "$tmp/pictavo.socket"
  export TMPDIR=$tmp
  unset XDG_RUNTIME_DIR
  start_wm
  start_pictavo
  [[ $(stat -c '%u %a %F' "$own") == "$EUID 700 directory" ]] ||
    fail "the program's folder is not the user's alone: $(stat -c '%u %a %F' "$own" 2>&1)"
  [[ -f $own/pictavo.lock && -S $own/pictavo.socket ]] || fail "no lock and socket in $own: $(ls -la "$own")"
  said=$("$bin/pictavo" --show 2>&1) || fail "pictavo --show failed: $said"
  [[ $said == *'its window is shown'* ]] || fail "pictavo --show said: $said"
  # A plain second start still ends at once, and says nothing (but for Qt's own warnings
  # about the missing runtime folder).
  said=$(timeout 20 "$bin/pictavo" 2>&1) || fail "a second start failed: $said"
  said=$(grep -v '^QStandardPaths: ' <<<"$said")
  [[ -z $said ]] || fail "a second start said: $said"
  kill -TERM "$app"
  end_wait 10 "the program to end"
  [[ $(cat "$tmp/pictavo.lock") == 'not yours' ]] || fail "the other user's pictavo.lock was changed"

  # A start that cannot take the lock, though no copy runs, says why and fails.
  start_fails() { # WHAT EXPECTED-MESSAGE
    timeout 20 "$bin/pictavo" >"$work/refused.log" 2>&1
    local status=$?
    ((status != 0 && status != 124)) && grep -qF "pictavo: cannot start: $2" "$work/refused.log" ||
      fail "$1: status $status, said: $(cat "$work/refused.log")"
  }
  printf 'garbage' >"$own/pictavo.lock"
  start_fails "a start with a stray lock" \
    "the instance lock $own/pictavo.lock cannot be taken: it names no copy that runs"
  rm "$own/pictavo.lock"
  # The folder's name taken by another user: never the shared folder instead.
  chown 65534:65534 "$own"
  start_fails "a start with the folder another user's" \
    "the folder $own cannot be trusted: it belongs to user 65534"
  [[ $(cat "$tmp/pictavo.lock") == 'not yours' ]] || fail "the other user's pictavo.lock was changed"
  ;;

installed-tree)
  # Installed as a package lays it out, into a folder of its own: the executable alone in bin,
  # finding what it ships under share/pictavo, the samples among them.
  [[ -n $build ]] || fail "PICTAVO_BUILD_DIR is not set"
  # What the install takes from the build folder is made by building the program alone, so
  # "cmake --build B --target pictavo && cmake --install B" works in a new build folder
  # (tools/test-recipes.sh does exactly that, from nothing).
  if [[ -f $build/build.ninja ]]; then
    made=$(ninja -C "$build" -t commands pictavo) || fail "ninja cannot list what building pictavo runs"
    while read -r file; do
      # The command that makes the file is among those building the program runs.
      own=$(ninja -C "$build" -t commands "${file#"$build"/}" | tail -n 1)
      [[ -n $own ]] && grep -qxF -- "$own" <<<"$made" ||
        fail "the install takes $file, which building pictavo does not make"
    done < <(grep -rh --include=cmake_install.cmake 'file(INSTALL' "$build" |
      grep -oE "\"$build/[^\"]+\"" | tr -d '"')
  fi
  root=$work/root
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 5 "$work/install.log")"
  [[ $(ls "$root/usr/bin") == pictavo ]] || fail "bin holds more than the program: $(ls "$root/usr/bin")"
  [[ -f $root/usr/share/pictavo/none.ico && -f $root/usr/share/pictavo/Samples/Dusk.jpg ]] ||
    fail "the shipped files are not under share/pictavo"
  program=$root/usr/bin/pictavo
  start_wm
  start_pictavo
  # "Load Sample/Example Files", then No to opening their folder.
  xdotool mousemove --window "$win" 400 293 click 1
  questions() { (($(xdotool search --onlyvisible --name '^Pictavo$' | wc -l) > 1)); }
  wait_for 10 "the question whether to open the samples' folder" questions
  xdotool key Escape
  wait_for 10 "the question to be answered" eval '! questions'
  blank_then_change
  wmctrl -i -c "$win"
  end_wait 10 "the program to end once its window was closed"
  [[ $(setting 'Image Files') == *"$root/usr/share/pictavo/Samples/"* ]] ||
    fail "the samples were not loaded from share/pictavo: $(setting 'Image Files')"
  ;;

debian-package)
  # The package cpack makes, installed as a user installs it, started from its launcher, and
  # removed without a trace.
  [[ -n $build ]] || fail "PICTAVO_BUILD_DIR is not set"
  ((EUID == 0)) || { note "skipped: installing a package takes root"; exit 77; }
  if dpkg-query -W -f='${Status}' pictavo 2>/dev/null | grep -q 'ok installed'; then
    note "skipped: a pictavo package is installed here already"
    exit 77
  fi
  (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
  deb=$(echo "$work"/package/pictavo_*_*.deb)
  [[ -f $deb ]] || fail "no package made: $(ls "$work/package")"
  # What a distribution checks a package with: no error, no warning; the rest is shown.
  lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian on the package: $(grep -v '^running with root' "$work/lintian.log")"
  lintian --display-info --show-overrides "$deb" 2>&1 | grep -v '^running with root' | sed 's/^/lintian: /'
  dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6 (>=' ||
    fail "the dependencies were not worked out: $(dpkg-deb -f "$deb" Depends)"
  # Qt's Wayland platform, which nothing links, for a session with no X server.
  dpkg-deb -f "$deb" Depends | grep -qw 'qt6-wayland' ||
    fail "the package does not depend on qt6-wayland: $(dpkg-deb -f "$deb" Depends)"
  purge=1
  apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install failed: $(tail -n 5 "$work/apt.log")"
  mapfile -t files < <(dpkg -L pictavo)
  launcher=/usr/share/applications/app.pictavo.Pictavo.desktop
  desktop-file-validate "$launcher" || fail "the installed launcher does not validate"
  appstreamcli validate --no-net /usr/share/metainfo/app.pictavo.Pictavo.metainfo.xml >"$work/as.log" 2>&1 ||
    fail "the installed metainfo does not validate: $(cat "$work/as.log")"
  read -r command option < <(sed -n 's/^Exec=//p' "$launcher")
  [[ $option == --show ]] || fail "the launcher runs $command $option, not pictavo --show"
  class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
  program=$(command -v "$command") || fail "the launcher's command $command is not on the PATH"
  [[ $program == /usr/bin/pictavo ]] || fail "the launcher starts $program"
  start_wm
  start_tray
  start_pictavo "$option"
  # Sent to the tray, the window comes back from the launcher, which asks the running copy.
  xdotool windowminimize "$win"
  wait_for 10 "the window to go to the tray" withdrawn "$win"
  said=$("$program" "$option" 2>&1) || fail "the launcher's command failed: $said"
  wait_for 10 "the launcher to bring back the window hidden in the tray" eval 'win=$(main_window)'
  xprop -id "$win" WM_CLASS | grep -q "\"$class\"" ||
    fail "the window's class is not the launcher's StartupWMClass $class: $(xprop -id "$win" WM_CLASS)"
  key_chord ctrl+shift+b
  wait_for 10 "Ctrl+Shift+B to blank the desktop with the installed blank picture" root_black
  wmctrl -i -c "$win"
  end_wait 10 "the program to end once its window was closed"
  apt-get remove --purge -y -qq pictavo >"$work/apt.log" 2>&1 || fail "apt-get remove failed: $(tail -n 5 "$work/apt.log")"
  purge=
  for file in "${files[@]}"; do
    [[ -d $file ]] && [[ $file != */pictavo && $file != */pictavo/* ]] && continue # shared folders
    [[ ! -e $file ]] || fail "left behind after removal: $file"
  done
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
# In normal use the toolkit has nothing to warn of about the window system.
if [[ -f $work/pictavo.log ]] && grep -q 'qt\.qpa' "$work/pictavo.log"; then
  fail "the toolkit warned: $(grep 'qt\.qpa' "$work/pictavo.log")"
fi
note "passed"
