#!/usr/bin/env bash
# Installs the Debian 12 packages Pictavo needs (as root): with --run, only what building,
# running and packaging it need (tools/run.sh); without, also everything its tests, checks and
# benchmarks use (tools/test.sh), and any further packages named as arguments (the benchmarks'
# reference programs).
set -euo pipefail

# Building, running (in a virtual display when there is none) and packaging.
packages=(
  cmake ninja-build g++ pkg-config gzip
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  libxcb1-dev libxcb-randr0-dev libwayland-dev libglib2.0-dev
  xvfb xauth openbox x11-utils
  dpkg-dev file qt6-image-formats-plugins
)
if [[ ${1:-} == --run ]]; then
  shift
else
  packages+=(
    python3 procps util-linux
    clang-format clang-tidy
    clang libclang-rt-dev
    libxcb-res0-dev
    libglib2.0-bin dbus dbus-x11
    gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf libxfconf-0-3 sway nodejs
    xdotool wmctrl trayer x11-xserver-utils imagemagick
    at-spi2-core gir1.2-atspi-2.0 python3-gi
    fonts-dejavu-core
    desktop-file-utils appstream
    xfdesktop4 caja pcmanfm pcmanfm-qt swaybg grim cage xwayland wayfire
    lintian
  )
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
