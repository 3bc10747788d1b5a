#!/usr/bin/env bash
# Installs what Pictavo needs, builds it and runs it: on the current display, or, with none,
# in a virtual X display with a window manager, both ended when Pictavo ends.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_TESTS=OFF >/dev/null
cmake --build build --target pictavo

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec tools/virtual-display.sh build/bin/pictavo "$@"
fi
exec build/bin/pictavo "$@"
