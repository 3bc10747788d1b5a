#!/usr/bin/env bash
# The wallpaper as each desktop's own background drawer shows it: the drawer is started as a
# session starts it, on a private session bus, and the backend Pictavo chooses for that session
# sets a red, then a green picture, then a 2:1 picture whose left quarter is red and the rest
# blue. The screen itself is read back: each colour at points no icon covers, and the red/blue
# edge at a quarter of the width, where only a stretch puts it (zoom, centre and tile put it
# elsewhere, fit leaves bands above and below). On the heavy desktops (gnome-shell, on X11 and
# Wayland, plasmashell, on X11 and Wayland, cinnamon: tools/test-heavy-desktops.sh) the whole
# program is run too, switching between two pictures on its schedule, and read back the same way.
#   drawers.sh DRAWER   under with-xvfb.sh; PICTAVO_TEST_BIN names the folder of setwallpaper
#                       (and of pictavo and settingsvalue, for the heavy desktops)
# As root it runs itself again as nobody: caja refuses to run as root.
set -uo pipefail

drawer=${1:?drawer}
bin=${PICTAVO_TEST_BIN:?}
source "$(dirname "$0")/as-nobody.sh"
# What the desktops start and leave behind once their starter has gone (plasmashell's kio
# workers and plasma_waitforname, the bus's services) comes to this script, as to a session's
# manager, rather than to the system's first process: the cleanup ends it by its process id.
if [[ -z ${DRAWERS_SUBREAPER:-} ]]; then
  exec env DRAWERS_SUBREAPER=1 python3 -c 'import ctypes, os, sys
PR_SET_CHILD_SUBREAPER = 36
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("drawers.sh: cannot become a subreaper: " + os.strerror(ctypes.get_errno()))
os.execv(sys.argv[1], sys.argv[1:])' "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/drawer.XXXXXX")
export HOME=${HOME:-$work} XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SWAYSOCK XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DBUS_SESSION_BUS_ADDRESS
pids=()
# The running processes whose parent is this script: those it started, and those it adopted.
children() {
  local file stat state ppid
  for file in /proc/[0-9]*/stat; do
    read -r stat 2>/dev/null <"$file" || continue
    stat=${stat##*) } # what follows the command name, which may hold anything
    read -r state ppid _ <<<"$stat"
    [[ $ppid == "$$" && $state != Z && ${file//[^0-9]/} != "$BASHPID" ]] && echo "${file//[^0-9]/}"
  done
}
cleanup() {
  local i pid tries=50
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null; done
  [[ -n ${DBUS_SESSION_BUS_PID:-} ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  # What is left (the bus's services, what the desktops left behind) is asked to end, and
  # killed after 5 s.
  for pid in $(children); do kill "$pid" 2>/dev/null; done
  while [[ -n $(children) ]] && ((--tries > 0)); do sleep 0.1; done
  for pid in $(children); do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
check=$drawer
source "$(dirname "$0")/check-steps.sh"

# A desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) of the given class is mapped.
desktop_window() { # CLASS
  local id
  for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DESKTOP && return 0
  done
  return 1
}

# The screen's colour at a point: R, G, B, K (black) or its numbers.
shot=$work/screen.png
# X desktops: the root window with everything on it; wlroots ones: the outputs, as grim reads
# them. GNOME Shell and KWin on Wayland give their screen only to their own screenshot tools
# (screen_reader names them).
screen_reader=
take_shot() {
  rm -f "$shot"
  case $screen_reader in
  gnome) timeout 30 gnome-screenshot -f "$shot" >/dev/null 2>&1 ;;
  spectacle) QT_QPA_PLATFORM=wayland timeout 30 spectacle -b -n -f -o "$shot" >/dev/null 2>&1 ;;
  *)
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then grim "$shot" 2>/dev/null
    else import -window root "$shot" 2>/dev/null; fi
    ;;
  esac
  [[ -s $shot ]]
}
colour_at() { # X,Y (of the last shot)
  local rgb r g b p="p{$1}"
  rgb=$(convert "$shot" -format "%[fx:int(255*$p.r)] %[fx:int(255*$p.g)] %[fx:int(255*$p.b)]" info:)
  read -r r g b <<<"$rgb"
  if ((r > 200 && g < 60 && b < 60)); then echo R
  elif ((g > 200 && r < 60 && b < 60)); then echo G
  elif ((b > 200 && r < 60 && g < 60)); then echo B
  elif ((r < 30 && g < 30 && b < 30)); then echo K
  else echo "$r,$g,$b"; fi
}
# shows POINT=COLOUR...: the screen shows each colour at its point.
seen=
shows() {
  local pair colour
  take_shot || return 1
  seen=
  for pair in "$@"; do
    colour=$(colour_at "${pair%%=*}" 2>/dev/null)
    seen+="${pair%%=*}=$colour "
    [[ $colour == "${pair#*=}" ]] || return 1
  done
}

pictures=$work/pictures
mkdir -p "$pictures"
convert -size 64x48 xc:'#ff0000' "$pictures/red.png"
convert -size 64x48 xc:'#00ff00' "$pictures/green.jpg"
convert -size 800x400 xc:'#0000ff' -fill '#ff0000' -draw 'rectangle 0,0 199,399' "$pictures/quarter.png"

# setwallpaper PICTURE: through the backend, which must name EXPECTED_BACKEND.
# Where no swaybg may draw (a desktop that draws its own background), none is left behind.
set_picture() {
  "$bin/setwallpaper" "$1" >"$work/set.out" 2>&1 || fail "setwallpaper $1 failed: $(cat "$work/set.out")"
  grep -q "^backend $expected_backend\$" "$work/set.out" || fail "chose $(head -n 1 "$work/set.out"), not backend $expected_backend"
  [[ -z ${without_swaybg:-} ]] || no_swaybg || fail "setwallpaper $1 started swaybg"
}
# Ends a program that start started, by its process id, and forgets it.
stop() { # PID
  local i
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  for i in "${!pids[@]}"; do [[ ${pids[i]} == "$1" ]] && unset 'pids[i]'; done
  pids=("${pids[@]}")
}
# The three pictures, each checked on the screen. 1280x800: the quarter is at x = 320; a fit
# would leave bands 80 pixels high above and below. The points keep clear of icons (at the
# left) and panels (30 to 45 pixels high, at the top or the bottom).
stretched=(300,600=R 340,600=B 1000,60=B 1000,740=B 1260,400=B)
check_pictures() {
  local points="640,400 1100,700 900,150 400,700"
  set_picture "$pictures/red.png"
  wait_for 15 "the red picture on the screen" shows ${points// /=R }=R
  note "red shown"
  set_picture "$pictures/green.jpg"
  wait_for 15 "the green picture on the screen" shows ${points// /=G }=G
  note "green shown"
  set_picture "$pictures/quarter.png"
  wait_for 15 "the 2:1 picture stretched, its edge at a quarter of the width" \
    shows "${stretched[@]}"
  note "2:1 picture stretched: the edge at a quarter of the width"
}

# The whole program, as a user runs it: a settings file holding a red picture and a 2:1 green
# one whose left quarter is red, switching every few seconds in list order. Its first switch
# on the schedule shows the red picture, its second the green one, stretched: each is read
# back from the screen, with the program's window minimised, off the points looked at.
program_window() { # PID: its main window, of class pictavo and over 100 pixels wide
  local id width
  for id in $(xdotool search --onlyvisible --classname '^pictavo$' 2>/dev/null); do
    [[ $(xdotool getwindowpid "$id" 2>/dev/null) == "$1" ]] || continue
    width=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {print $2}')
    ((${width:-0} > 100)) && { echo "$id"; return 0; }
  done
  return 1
}
# Iconic, as the window manager marks a minimised window (mutter keeps it mapped).
minimised() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
check_program() {
  local ini=$XDG_CONFIG_HOME/Trelvane.ini pair app window
  local points="640,400 1100,700 900,150 400,700"
  convert -size 64x48 xc:'#ff0000' "$pictures/program-red.png"
  convert -size 800x400 xc:'#00ff00' -fill '#ff0000' -draw 'rectangle 0,0 199,399' "$pictures/program-green.png"
  for pair in "Image Files=$pictures/program-red.png||MySeparator||$pictures/program-green.png" \
    Listview5= Snapshot=x StartStopState=On Check1=0 Option1=False Option2=False Option3=True \
    Text1=0 Text2=0 Text3=4; do
    "$bin/settingsvalue" "$ini" "${pair%%=*}" "${pair#*=}" || fail "could not store ${pair%%=*}"
  done
  start pictavo "$bin/pictavo"
  app=${pids[-1]}
  wait_for 60 "the program's window" program_window "$app"
  window=$(program_window "$app") || fail "the program's window went away"
  xdotool windowminimize "$window"
  wait_for 10 "the program's window to be minimised" minimised "$window"
  wait_for 20 "the program's first switch, to the red picture" shows ${points// /=R }=R
  note "program: red shown"
  # The pictures come round every 8 seconds: one missed is seen on the next round.
  wait_for 20 "the program's second switch, to the green picture" shows ${points// /=G }=G
  note "program: green shown"
  wait_for 20 "the program's green picture stretched, its edge at a quarter of the width" \
    shows 300,600=R 340,600=G 1000,60=G 1000,740=G 1260,400=G
  note "program: 2:1 picture stretched: the edge at a quarter of the width"
  [[ -z ${without_swaybg:-} ]] || no_swaybg "$app" || fail "the program started swaybg"
  stop "$app"
  if grep -q 'Cannot set\|Application Error' "$work/pictavo.log"; then
    fail "the program reported: $(grep -m 1 'Cannot set\|Application Error' "$work/pictavo.log")"
  fi
}

# No swaybg of this run: none is a child of PID, none was started for the run's runtime folder
# (by its kept process id, or its environment).
no_swaybg() { # [PID]
  local environ
  [[ -n ${1:-} ]] && ps --ppid "$1" -o comm= | grep -qx swaybg && return 1
  compgen -G "$XDG_RUNTIME_DIR/pictavo-swaybg.*" >/dev/null && return 1
  for environ in /proc/[0-9]*/environ; do
    [[ $(cat "${environ%/environ}/comm" 2>/dev/null) == swaybg ]] || continue
    tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && return 1
  done
  return 0
}

# The Xwayland a compositor started for its X clients, as their DISPLAY and XAUTHORITY (its
# ":N" and -auth arguments), once it answers.
xwayland_of() { # COMPOSITOR-PID
  local child i args display= auth=
  for child in $(ps --ppid "$1" -o pid=); do
    mapfile -d '' -t args <"/proc/$child/cmdline" 2>/dev/null || continue
    [[ ${args[0]:-} == */Xwayland || ${args[0]:-} == Xwayland ]] || continue
    for ((i = 1; i < ${#args[@]}; i++)); do
      [[ -z $display && ${args[i]} == :[0-9]* ]] && display=${args[i]}
      [[ ${args[i]} == -auth ]] && auth=${args[i + 1]:-}
    done
  done
  [[ -n $display ]] || return 1
  export DISPLAY=$display
  if [[ -n $auth ]]; then export XAUTHORITY=$auth; else unset XAUTHORITY; fi
  xdpyinfo >/dev/null 2>&1
}

# GNOME Shell opens with the overview over the desktop, once it has started: it is closed
# through the shell's OverviewActive property, which must then read false.
shell_property() { # NAME [VALUE]
  local method=Get value=()
  [[ -n ${2:-} ]] && method=Set value=("$2")
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method "org.freedesktop.DBus.Properties.$method" org.gnome.Shell "$1" "${value[@]}"
}
overview_is() { [[ $(shell_property OverviewActive) == "(<$1>,)" ]]; }
close_overview() {
  wait_for 60 "the overview GNOME Shell opens with" overview_is true
  shell_property OverviewActive '<false>' >/dev/null || fail "could not close the overview"
  wait_for 10 "the overview to close" overview_is false
}
# GNOME's dark style: the picture stays on the screen, and a new one reaches it.
check_dark_style() {
  gsettings set org.gnome.desktop.interface color-scheme prefer-dark || fail "no dark style"
  wait_for 15 "the 2:1 picture still stretched in the dark style" shows "${stretched[@]}"
  set_picture "$pictures/red.png"
  wait_for 15 "the red picture in the dark style" shows 640,400=R 1100,700=R 900,150=R 400,700=R
  note "dark style: red shown"
  gsettings set org.gnome.desktop.interface color-scheme default
}

eval "$(dbus-launch --sh-syntax)" || fail "no session bus"
# Every session has a window manager; xfdesktop waits for one.
start openbox openbox --sm-disable
wait_for 10 "openbox" sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
# The backends' numbers, as setwallpaper prints them.
X11=1 GNOME=2 CINNAMON=3 MATE=4 XFCE=5 PLASMA=6 LXQT=7 LXDE=8 SWAY=9 WLROOTS=10
# A private system bus, for the desktops that look for one.
system_bus() {
  local config=$work/system-bus.conf
  sed -e 's|<type>session</type>|<type>system</type>|' /usr/share/dbus-1/session.conf >"$config"
  start system-bus dbus-daemon --config-file="$config" --nofork --print-address=3 3>"$work/system-bus.address"
  wait_for 10 "the private system bus" test -s "$work/system-bus.address"
  export DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/system-bus.address")
}

# A headless wlroots compositor with one 1280x800 output, as the session: Wayland only, so
# the X server of this run is not part of it, and setwallpaper draws offscreen as it has no
# windows to show. sway refuses to run as root, which this is not by now.
wayland_session() { # COMPOSITOR ARGUMENTS...
  unset DISPLAY
  export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 QT_QPA_PLATFORM=offscreen
  start "$1" "$@"
  wait_for 20 "$1's Wayland socket" sh -c 'ls "$XDG_RUNTIME_DIR" | grep -q "^wayland-[0-9]*\$"'
  WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -m 1 '^wayland-[0-9]*$')
  export WAYLAND_DISPLAY
  wait_for 10 "$1's first frame" grim "$work/first.png"
}

# LXQt's desktop, as its session starts it.
start_pcmanfm_qt() {
  start pcmanfm-qt pcmanfm-qt --desktop --profile=lxqt
  wait_for 20 "pcmanfm-qt's desktop window" desktop_window pcmanfm-qt
}

case $drawer in
openbox)
  expected_backend=$X11
  check_pictures
  ;;
xfdesktop)
  export XDG_CURRENT_DESKTOP=XFCE
  # A backdrop for each workspace, as "Apply to all workspaces" turned off gives.
  xfconf-query -c xfce4-desktop -p /backdrop/single-workspace-mode -n -t bool -s false ||
    fail "xfconf-query could not reach xfconfd"
  expected_backend=$XFCE
  # A fresh set-up, the picture set before xfdesktop has written a backdrop of its own: it
  # reaches every workspace, not only the first.
  set_picture "$pictures/red.png"
  start xfdesktop xfdesktop
  wait_for 20 "xfdesktop's desktop window" desktop_window xfdesktop
  wait_for 15 "the red picture on the first workspace" shows 640,400=R
  wmctrl -s 1 || fail "no second workspace"
  wait_for 15 "the red picture on the second workspace" shows 640,400=R 1100,700=R
  note "the first picture shown on the second workspace too"
  check_pictures
  ;;
caja)
  export XDG_CURRENT_DESKTOP=MATE
  start caja caja -n --force-desktop
  wait_for 20 "caja's desktop window" desktop_window desktop_window
  expected_backend=$MATE
  check_pictures
  ;;
pcmanfm)
  export XDG_CURRENT_DESKTOP=LXDE
  start pcmanfm pcmanfm --desktop --profile LXDE
  wait_for 20 "pcmanfm's desktop window" desktop_window pcmanfm
  expected_backend=$LXDE
  check_pictures
  ;;
pcmanfm-qt)
  export XDG_CURRENT_DESKTOP=LXQt
  start_pcmanfm_qt
  expected_backend=$LXQT
  check_pictures
  ;;
pcmanfm-qt-next-login)
  # The stretch holds when the desktop starts again, as at the next login, whatever picture
  # mode the user's profile kept: pcmanfm-qt writes back the mode it read at its start.
  export XDG_CURRENT_DESKTOP=LXQt
  expected_backend=$LXQT
  profile=$XDG_CONFIG_HOME/pcmanfm-qt/lxqt
  mkdir -p "$profile"
  for mode in zoom fit center tile; do
    printf '[Desktop]\nWallpaperMode=%s\nWallpaper=%s\n' "$mode" "$pictures/green.jpg" >"$profile/settings.conf"
    start_pcmanfm_qt
    set_picture "$pictures/quarter.png"
    wait_for 15 "the 2:1 picture stretched ($mode kept)" shows "${stretched[@]}"
    # Ended as a session ends it, and started again.
    kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null
    wait_for 10 "pcmanfm-qt's desktop window to go" eval '! desktop_window pcmanfm-qt'
    start_pcmanfm_qt
    wait_for 15 "the 2:1 picture still stretched after a restart ($mode kept)" \
      shows "${stretched[@]}"
    note "$mode kept: still stretched after a restart"
    kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null
    copies=("$XDG_DATA_HOME"/pictavo/wallpaper/*)
    ((${#copies[@]} == 1)) || fail "the copies shown before were left behind: ${copies[*]##*/}"
  done
  ;;
sway)
  # sway draws the background itself (through swaybg), told by swaymsg.
  printf 'xwayland disable\noutput HEADLESS-1 mode 1280x800\n' >"$work/sway.config"
  export WLR_RENDERER=pixman XDG_CURRENT_DESKTOP=sway
  wayland_session sway -c "$work/sway.config"
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [[ -S $SWAYSOCK ]] || fail "sway's IPC socket is not there"
  export SWAYSOCK
  expected_backend=$SWAY
  check_pictures
  ;;
wlroots-sway | wayfire)
  # A wlroots compositor that draws no background and is not a desktop Pictavo knows: the
  # picture comes from the swaybg it starts. sway stands in for Wayfire where Wayfire can't
  # run: it renders only through OpenGL ES on a DRM render node.
  export XDG_CURRENT_DESKTOP=Wayfire
  if [[ $drawer == wayfire ]]; then
    compgen -G '/dev/dri/renderD*' >/dev/null || {
      echo "[wayfire] skipped: no DRM render node (/dev/dri/renderD*) for Wayfire's renderer"
      exit 77
    }
    printf '[core]\nplugins = \nxwayland = false\n\n[output:HEADLESS-1]\nmode = 1280x800\n' >"$work/wayfire.ini"
    wayland_session wayfire -c "$work/wayfire.ini"
  else
    printf 'xwayland disable\nswaybg_command -\noutput HEADLESS-1 mode 1280x800\n' >"$work/sway.config"
    export WLR_RENDERER=pixman
    wayland_session sway -c "$work/sway.config"
  fi
  expected_backend=$WLROOTS
  check_pictures
  ;;
lxde-without-desktop | lxqt-without-desktop)
  # The session names the desktop, but its drawer does not run: the root window is drawn on.
  [[ $drawer == lxde-* ]] && export XDG_CURRENT_DESKTOP=LXDE expected_backend=$LXDE
  [[ $drawer == lxqt-* ]] && export XDG_CURRENT_DESKTOP=LXQt expected_backend=$LXQT
  check_pictures
  ;;
gnome-shell)
  # Its login manager code wants a system bus: a private one stands in.
  system_bus
  export XDG_CURRENT_DESKTOP=GNOME
  stop "${pids[0]}" # gnome-shell is the window manager itself
  start gnome-shell gnome-shell --x11 --replace --sm-disable
  wait_for 60 "gnome-shell to manage the screen" sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && xdotool search --name '^mutter guard window\$|gnome-shell' >/dev/null"
  close_overview
  expected_backend=$GNOME
  check_pictures
  check_dark_style
  check_program
  ;;
gnome-shell-wayland)
  # GNOME Shell as a headless Wayland compositor with one virtual monitor, drawing in
  # software; its Xwayland serves the X clients, the program among them. Its screen is read
  # through its own screenshot tool, which the shell lets in.
  system_bus
  stop "${pids[0]}"
  unset DISPLAY
  export XDG_CURRENT_DESKTOP=GNOME WAYLAND_DISPLAY=pictavo-gnome
  start gnome-shell env LIBGL_ALWAYS_SOFTWARE=1 gnome-shell --wayland --headless \
    --virtual-monitor 1280x800 --wayland-display="$WAYLAND_DISPLAY" --sm-disable
  wait_for 60 "gnome-shell's Wayland socket" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
  wait_for 60 "gnome-shell's Xwayland" xwayland_of "${pids[-1]}"
  screen_reader=gnome
  close_overview
  expected_backend=$GNOME
  check_pictures
  check_dark_style
  check_program
  ;;
cinnamon)
  # csd-background draws the root window once the session manager says the session runs.
  export XDG_CURRENT_DESKTOP=X-Cinnamon
  start sessionmanager "$bin/sessionmanager"
  wait_for 10 "the session manager stand-in" dbus-send --session --print-reply --dest=org.gnome.SessionManager /org/gnome/SessionManager org.gnome.SessionManager.IsSessionRunning
  start csd-background csd-background
  expected_backend=$CINNAMON
  check_pictures
  check_program
  ;;
plasmashell | plasmashell-wayland | plasmashell-wayland-unnamed)
  plasma=(env XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5)
  expected_backend=$PLASMA
  if [[ $drawer == plasmashell ]]; then
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  else
    # KWin as a Wayland compositor with one virtual output, and its Xwayland. The copy of
    # kwin_wayland runs without the file capability (cap_sys_resource) the installed one
    # carries, which a system's bounding set may lack. Its screenshots are let through for
    # spectacle.
    stop "${pids[0]}"
    unset DISPLAY
    export WAYLAND_DISPLAY=pictavo-kwin
    cp /usr/bin/kwin_wayland "$work/kwin_wayland" || fail "could not copy kwin_wayland"
    start kwin "${plasma[@]}" KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$work/kwin_wayland" \
      --virtual --width 1280 --height 800 --xwayland --socket "$WAYLAND_DISPLAY" --no-lockscreen
    wait_for 60 "kwin's Wayland socket" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    wait_for 60 "kwin's Xwayland" xwayland_of "${pids[-1]}"
    screen_reader=spectacle
    # The activity manager plasmashell waits for is started by the bus: it must find the
    # compositor too.
    dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY ${XAUTHORITY:+XAUTHORITY} ||
      fail "could not pass the compositor on to the bus"
    plasma+=(QT_QPA_PLATFORM=wayland)
    if [[ $drawer == plasmashell-wayland ]]; then
      export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    else
      # A session that names no desktop: the program finds plasmashell on the bus, and
      # starts no swaybg of its own.
      without_swaybg=1
    fi
  fi
  start plasmashell "${plasma[@]}" plasmashell --no-respawn
  plasma_script() {
    dbus-send --session --print-reply --dest=org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "string:$1"
  }
  if [[ $drawer == plasmashell ]]; then
    # Set from the moment plasmashell starts: until it is on the bus it is not there, and until
    # its desktops are loaded the switch says so, in one line.
    set_early() {
      "$bin/setwallpaper" "$pictures/red.png" >"$work/set.out" 2>&1 && return 0
      local said
      said=$(grep -v '^backend' "$work/set.out")
      case $said in
      "Cannot set the KDE Plasma wallpaper: org.kde.plasmashell answered org.freedesktop.DBus.Error."*) ;;
      "Cannot set the KDE Plasma wallpaper: plasmashell has not loaded its desktops yet") early=$said ;;
      *) unclear=$said ;;
      esac
      return 1
    }
    early= unclear=
    wait_for 90 "plasmashell to take a picture" set_early
    [[ -z $unclear ]] || fail "unclear report while plasmashell started: $unclear"
    [[ -n $early ]] && note "before its desktops loaded: $early"
  fi
  wait_for 90 "plasmashell to show its desktop" \
    plasma_script 'if (desktops().length === 0) throw new Error("no desktop yet");'
  if [[ $drawer == plasmashell ]]; then
    # Every desktop on a slideshow: the picture must still be shown, not skipped in silence.
    plasma_script 'desktops().forEach(d => { d.wallpaperPlugin = "org.kde.slideshow"; });' >/dev/null ||
      fail "could not switch the desktops to a slideshow"
    plugins=$(plasma_script 'print(desktops().map(d => d.wallpaperPlugin).join(" "))' | awk -F'"' '/string/ {print $2}')
    note "desktops on: $plugins"
    [[ $plugins == *slideshow* && $plugins != *org.kde.image* ]] || fail "the desktops are not on a slideshow: $plugins"
  fi
  check_pictures
  check_program
  if [[ -n ${without_swaybg:-} ]]; then
    no_swaybg || fail "a swaybg was started"
    note "no swaybg started"
  fi
  if [[ $drawer == plasmashell ]]; then
    # The desktop's widgets locked (as "Lock Widgets" does), the desktops on a slideshow: the
    # picture still changes.
    set_picture "$pictures/quarter.png"
    wait_for 15 "the 2:1 picture stretched before the widgets are locked" shows "${stretched[@]}"
    plasma_script 'desktops().forEach(d => { d.wallpaperPlugin = "org.kde.slideshow"; }); lockCorona(true);' >/dev/null ||
      fail "could not lock the widgets"
    [[ $(plasma_script 'print(locked)' | awk -F'"' '/string/ {print $2}') == true ]] ||
      fail "the widgets did not lock"
    set_picture "$pictures/red.png"
    wait_for 15 "the red picture with the widgets locked" shows 640,400=R 1100,700=R 900,150=R 400,700=R
    note "widgets locked: red shown"
    plasma_script 'lockCorona(false);' >/dev/null || fail "could not unlock the widgets"
    # Desktops on a plain colour keep it, and say so: no silent success.
    plasma_script 'desktops().forEach(d => { d.wallpaperPlugin = "org.kde.color"; });' >/dev/null
    ! "$bin/setwallpaper" "$pictures/red.png" >"$work/set.out" 2>&1 ||
      fail "setting a picture on colour desktops reported success"
    [[ $(grep -v '^backend' "$work/set.out") == "Cannot set the KDE Plasma wallpaper: none of the "[0-9]*" desktops shows a picture or a slideshow" ]] ||
      fail "unclear report: $(cat "$work/set.out")"
    note "colour desktops: $(grep -v "^backend" "$work/set.out")"
  fi
  # plasmashell leaves plasma_waitforname and its kio workers behind: this script adopts them,
  # and the cleanup ends them by their process ids, after the session bus.
  ;;
*) fail "no such drawer" ;;
esac
