#!/usr/bin/env bash
# The desktops whose background drawers weigh several hundred megabytes (GNOME Shell, KDE
# Plasma, Cinnamon): installs them (as root, on Debian 12), builds what the checks need, and
# runs the same screen checks as the test suite's drawer tests (tests/e2e/drawers.sh): a red,
# then a green picture, then a 2:1 picture whose edge must land at a quarter of the width.
# Prints a table of what each desktop showed; exits 0 only when every check passed.
set -uo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh gnome-shell plasma-desktop plasma-workspace cinnamon || exit 1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_WERROR=ON >/dev/null &&
  cmake --build build -j "$(nproc)" --target setwallpaper sessionmanager >/dev/null || exit 1
export PICTAVO_TEST_BIN=$PWD/build/bin

status=0
rows=()
for drawer in gnome-shell plasmashell cinnamon; do
  log=$(mktemp)
  tests/with-xvfb.sh tests/e2e/drawers.sh "$drawer" >"$log" 2>&1
  result=$?
  cell() { grep -q "\\[$drawer\\] $1" "$log" && echo yes || echo no; }
  rows+=("| $drawer | $(cell 'red shown') | $(cell 'green shown') | $(cell '2:1 picture stretched') |")
  if ((result != 0)); then
    status=1
    echo "--- $drawer failed:"
    tail -n 25 "$log"
  fi
  rm -f "$log"
done
echo
echo "| desktop | red | green | stretched, edge at a quarter |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
exit "$status"
