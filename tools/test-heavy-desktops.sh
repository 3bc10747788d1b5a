#!/usr/bin/env bash
# The desktops whose background drawers weigh several hundred megabytes (GNOME Shell on X11 and
# on Wayland, KDE Plasma on X11 and on Wayland, Cinnamon): installs them (as root, on Debian
# 12), builds what the checks need, and runs the same screen checks as the test suite's drawer
# tests (tests/e2e/drawers.sh): through the backend, a red, then a green picture, then a 2:1
# picture whose edge must land at a quarter of the width; and the whole program, started with a
# settings file holding a red and a 2:1 green picture and a schedule of a few seconds, showing
# each in turn on its schedule. Prints a table of what each desktop showed; exits 0 only when
# every check passed.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh gnome-shell plasma-desktop plasma-workspace cinnamon \
  mutter gnome-screenshot kwin-wayland qtwayland5 kde-spectacle || exit 1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_WERROR=ON "${launcher[@]}" >/dev/null &&
  cmake --build build -j 2 --target pictavo setwallpaper sessionmanager settingsvalue >/dev/null || exit 1
export PICTAVO_TEST_BIN=$PWD/build/bin

# Each case of drawers.sh, with the name its row bears.
cases=(
  "gnome-shell|gnome-shell (X11)"
  "gnome-shell-wayland|gnome-shell (Wayland)"
  "plasmashell|plasmashell (X11)"
  "plasmashell-wayland|plasmashell (Wayland)"
  "plasmashell-wayland-unnamed|plasmashell (Wayland, no XDG_CURRENT_DESKTOP)"
  "cinnamon|cinnamon (X11)"
)
status=0
rows=()
for entry in "${cases[@]}"; do
  drawer=${entry%%|*} name=${entry#*|}
  log=$(mktemp)
  started=$SECONDS
  tests/with-xvfb.sh tests/e2e/drawers.sh "$drawer" >"$log" 2>&1
  result=$?
  cell() { grep -q "^\\[$drawer\\] $1" "$log" && echo yes || echo no; }
  # What some desktops are checked for besides: GNOME's dark style, Plasma's locked widgets, no
  # swaybg beside a plasmashell found on the bus.
  also=-
  case $drawer in
  gnome-shell*) also="dark style: $(cell 'dark style: red shown')" ;;
  plasmashell) also="widgets locked: $(cell 'widgets locked: red shown')" ;;
  plasmashell-wayland-unnamed) also="no swaybg: $(cell 'no swaybg started')" ;;
  esac
  rows+=("| $name | $(cell 'red shown') | $(cell 'green shown') | $(cell '2:1 picture stretched') | $(cell 'program: red shown') | $(cell 'program: green shown') | $(cell 'program: 2:1 picture stretched') | $also | $((SECONDS - started)) s |")
  if ((result != 0)); then
    status=1
    echo "--- $drawer failed:"
    tail -n 40 "$log"
  fi
  rm -f "$log"
done
echo
echo "| desktop | backend: red | green | stretched | program: red | green | stretched | also | time |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit "$status"
