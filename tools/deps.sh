#!/usr/bin/env bash
# Installs the Debian 12 packages Pictavo's build, run and tests need (as root), and any
# further packages named as arguments (the benchmarks' reference programs).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3 procps util-linux
  clang-format clang-tidy
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  libxcb1-dev libxcb-randr0-dev libxcb-res0-dev libwayland-dev
  libglib2.0-dev libglib2.0-bin dbus dbus-x11
  gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf libxfconf-0-3 sway nodejs
  xvfb xauth xdotool openbox wmctrl trayer x11-xserver-utils x11-utils imagemagick
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file qt6-image-formats-plugins
  xfdesktop4 caja pcmanfm pcmanfm-qt swaybg grim cage xwayland wayfire
  "$@"
)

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
