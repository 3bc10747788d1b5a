#!/usr/bin/env bash
# End-to-end: the real pictavo in a real X server (run under with-xvfb.sh), with openbox as
# window manager, driven by xdotool, judged by the settings file and the root window.
#   pictavo-e2e.sh CASE     (PICTAVO_TEST_BIN names the folder holding pictavo)
set -uo pipefail

case_name=${1:?case}
bin=${PICTAVO_TEST_BIN:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/pictavo-e2e.XXXXXX")
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ini=$XDG_CONFIG_HOME/Trelvane.ini
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  pkill -KILL -f "^$bin/pictavo" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL [$case_name]: $*" >&2; [[ -f $ini ]] && { echo "--- settings:" >&2; head -c 2000 "$ini" >&2; }; exit 1; }
note() { echo "[$case_name] $*"; }

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS >= end)) && return 1
    sleep 0.1
  done
}

start_wm() {
  openbox --sm-disable >/dev/null 2>&1 & pids+=($!)
  wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
}
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 200 --height 24 --transparent false \
    >/dev/null 2>&1 & pids+=($!)
  wait_for 10 xdotool search --classname trayer || fail "trayer did not start"
}
# The main window, and the tray icon's own small window, both of class pictavo.
windows_by_size() { # COMPARE: "big" or "small"
  for id in $(xdotool search --onlyvisible --classname '^pictavo$' 2>/dev/null); do
    width=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {print $2}')
    if [[ $1 == big && ${width:-0} -gt 100 ]] || [[ $1 == small && ${width:-999} -le 64 ]]; then echo "$id"; fi
  done
}
visible_window() { windows_by_size big | head -n 1 | grep .; }
tray_icon() { windows_by_size small | head -n 1 | grep .; }
click_tray_icon() {
  local icon; icon=$(tray_icon) || fail "no tray icon"
  origin "$icon"; xdotool mousemove $((X + 8)) $((Y + 8)) click 1
}
start_pictavo() {
  "$bin/pictavo" >"$work/pictavo.log" 2>&1 & app=$!; pids+=($app)
  wait_for 30 visible_window || { cat "$work/pictavo.log" >&2; fail "no window titled Pictavo"; }
}
ended() { ! kill -0 "$app" 2>/dev/null; }
# A stored value as the program reads it, and a value stored the way the program stores it.
setting() { "$bin/settingsvalue" "$ini" "$1"; }
store() { "$bin/settingsvalue" "$ini" "$1" "$2" || fail "could not store $1"; }
key_chord() { xdotool windowactivate --sync "$(visible_window)" >/dev/null 2>&1; xdotool key --clearmodifiers "$1"; }
# The root window's colour near the bottom-left corner, as the strongest channel: R, G or B
# (JPEG pictures don't keep their colours exact).
root_colour() {
  import -window root -depth 8 -crop 1x1+20+780 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1 |
    python3 -c 'import sys; c = sys.stdin.read().strip()[1:]
v = [int(c[i:i + 2], 16) for i in (0, 2, 4)] if len(c) == 6 else [0, 0, 0]
print("RGB"[v.index(max(v))] if max(v) > 160 and sorted(v)[1] < 90 else "-")'
}
# Where a window's client area starts on the screen (xwininfo, which counts no frame).
origin() { eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "X=" $NF} /Absolute upper-left Y/ {print "Y=" $NF}')"; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | grep -o 'window state: [A-Za-z]*' | awk '{print $3}'; }

picture() { convert -size 64x48 "xc:$2" "$1"; }

case $case_name in
first-start)
  start_wm
  start_pictavo
  wait_for 10 test -s "$ini" || fail "nothing stored on a first start"
  [[ -n $(setting Snapshot) ]] || fail "the sample list was not stored"
  [[ $(setting Option3) == True && $(setting Text2) == 30 ]] || fail "schedule defaults not restored"
  before=$(stat -c %Y.%s "$ini")
  sleep 1
  "$bin/pictavo" >/dev/null 2>&1 & second=$!
  wait_for 10 bash -c "! kill -0 $second" || fail "a second copy kept running"
  wait "$second"; [[ $? == 0 ]] || fail "the second copy failed"
  [[ $(stat -c %Y.%s "$ini") == "$before" ]] || fail "the second copy wrote settings"
  [[ $(windows_by_size big | wc -l) == 1 ]] || fail "two windows"
  # The button says "Turn Off": Ctrl+Shift+T turns switching off.
  key_chord ctrl+shift+t
  wait_for 5 bash -c "grep -q '^StartStopState=Off' '$ini'" || fail "Ctrl+Shift+T did not turn switching off"
  wmctrl -c Pictavo
  wait_for 10 ended || fail "closing did not end the program"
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
  sleep 3
  [[ $(root_colour) == - ]] || fail "switched while off"
  key_chord ctrl+shift+t
  seen=()
  end=$((SECONDS + 20))
  while ((${#seen[@]} < 4 && SECONDS < end)); do
    c=$(root_colour)
    if [[ $c != - && ${seen[-1]:-} != "$c" ]]; then seen+=("$c"); fi
    sleep 0.2
  done
  note "root colours in turn: ${seen[*]}"
  # The two files, then the folder's picture, then round again.
  [[ "${seen[*]}" == "R B G R" ]] || fail "wrong order: ${seen[*]}"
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
  close-by-wm) wmctrl -c Pictavo ;;
  close-by-sigterm) kill -TERM "$app" ;;
  close-by-sigint) kill -INT "$app" ;;
  close-by-sighup) kill -HUP "$app" ;;
  esac
  wait_for 10 ended || fail "the program did not end"
  [[ $(setting 'Image Files') == "$stored_files" ]] || fail "file list not stored exactly: $(setting 'Image Files')"
  [[ $(setting Listview5) == "$stored_folders" ]] || fail "folder list not stored exactly"
  # And they come back.
  start_pictavo
  sed -i '/^Image%20Files=/d;/^Listview5=/d' "$ini"
  kill -TERM "$app"; wait_for 10 ended || fail "the second run did not end"
  [[ $(setting 'Image Files') == "$stored_files" && $(setting Listview5) == "$stored_folders" ]] ||
    fail "lists lost across a restart"
  [[ ! -e $XDG_RUNTIME_DIR/pictavo.lock ]] || fail "the instance lock outlived the program"
  ;;

minimise-to-tray)
  start_wm
  start_tray
  start_pictavo
  w=$(visible_window)
  xdotool windowminimize "$w"
  wait_for 10 bash -c "! xwininfo -id $w | grep -q IsViewable" || fail "still visible after minimising"
  sleep 1
  [[ $(wm_state "$w") != Iconic ]] || fail "went to the taskbar, not the tray"
  # The icon sits in trayer; a left click on it brings the window back.
  click_tray_icon
  wait_for 10 visible_window || fail "a left click on the tray icon did not restore the window"
  # The second minimise of a run goes to the taskbar.
  w=$(visible_window)
  xdotool windowminimize "$w"
  wait_for 10 bash -c "[[ \$(xprop -id $w WM_STATE | grep -o 'Iconic') == Iconic ]]" || fail "the second minimise did not iconify"
  sleep 1 # the program hears of the new state a moment after the window manager set it
  click_tray_icon
  wait_for 10 bash -c "xwininfo -id $w | grep -q IsViewable" || fail "the tray icon did not restore the iconified window"
  ;;

minimise-without-tray)
  start_wm
  start_pictavo
  w=$(visible_window)
  xdotool windowminimize "$w"
  wait_for 10 bash -c "xprop -id $w WM_STATE | grep -q Iconic" || fail "not on the taskbar"
  xdotool windowactivate --sync "$w" >/dev/null 2>&1 || wmctrl -i -a "$w"
  wait_for 10 visible_window || fail "the window could not be brought back"
  ;;

autostart)
  start_wm
  start_pictavo
  w=$(visible_window)
  origin "$w"
  # "Load this software on Windows startup" sits at (16, 20) in the frame at (8, 344).
  xdotool mousemove $((X + 8 + 16 + 8)) $((Y + 344 + 20 + 9)) click 1
  entry=$XDG_CONFIG_HOME/autostart/pictavo.desktop
  wait_for 10 test -f "$entry" || fail "no autostart entry"
  grep -qx "Exec=\"$bin/pictavo\"" "$entry" || fail "Exec line: $(grep Exec "$entry")"
  [[ $(setting 'Windows Startup') == On ]] || fail "setting not On"
  xdotool mousemove $((X + 8 + 16 + 8)) $((Y + 344 + 20 + 9)) click 1
  wait_for 10 bash -c "! test -e '$entry'" || fail "entry not removed"
  [[ $(setting 'Windows Startup') == Off && $(setting Minimized || echo Off) == Off ]] || fail "settings not Off"
  ;;

drag-reorder)
  store 'Image Files' '/p/one.jpg||MySeparator||/p/two.jpg||MySeparator||/p/three.jpg||MySeparator||/p/four.jpg'
  store Snapshot x
  start_wm
  start_pictavo
  w=$(visible_window)
  origin "$w"
  # Press on the file list's first row (the list starts at y 72, under a header of about 20)
  # and move down in small steps over about two more rows.
  xdotool mousemove $((X + 60)) $((Y + 72 + 22)) mousedown 1
  for dy in 4 8 12 16 20 24 28; do sleep 0.1; xdotool mousemove $((X + 60)) $((Y + 72 + 22 + dy)); done
  sleep 0.2; xdotool mouseup 1
  sleep 0.3
  kill -TERM "$app"; wait_for 10 ended || fail "did not end"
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
  kill -TERM "$app"; wait_for 60 ended || fail "did not end"
  [[ $(setting 'Image Files') == "$expected" ]] || fail "40,000 files not stored whole"
  start_pictavo
  sed -i '/^Image%20Files=/d' "$ini"
  wmctrl -c Pictavo; wait_for 60 ended || fail "did not end the second time"
  [[ $(setting 'Image Files') == "$expected" ]] || fail "40,000 files lost across a restart"
  note "$(setting 'Image Files' | grep -o '||MySeparator||' | wc -l) separators kept"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac
note "passed"
