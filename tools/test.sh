#!/usr/bin/env bash
# Installs what the tests need, builds the suite twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the code checks (tools/lint.sh: clang-format and clang-tidy)
# and runs both builds' tests in one CTest run, whose summary is the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)
# Quiet unless it fails, so the CTest summary stays the last thing printed.
quiet() { local log; log=$(mktemp); "$@" >"$log" 2>&1 || { cat "$log"; return 1; }; rm -f "$log"; }

quiet cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTAVO_SANITIZE=ON
quiet cmake --build build-sanitize -j "$jobs"

quiet cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPICTAVO_SANITIZED_BIN="$PWD/build-sanitize/bin"
quiet cmake --build build -j "$jobs"
quiet tools/lint.sh build

cd build
exec ctest --output-on-failure -j "$jobs"
