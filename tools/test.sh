#!/usr/bin/env bash
# Installs what the tests need, builds the suite three times (plain; with AddressSanitizer and
# UndefinedBehaviorSanitizer; and the tests that run threads with ThreadSanitizer) and the fuzz
# targets (fuzz/, with clang and libFuzzer), every build with warnings as errors, runs the code
# checks (tools/lint.sh: clang-format and clang-tidy), and runs all the builds' tests in one
# CTest run, whose summary is the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)
# Quiet unless it fails, so the CTest summary stays the last thing printed.
quiet() { local log; log=$(mktemp); "$@" >"$log" 2>&1 || { cat "$log"; return 1; }; rm -f "$log"; }

quiet cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTAVO_WERROR=ON \
  -DPICTAVO_SANITIZE=address
quiet cmake --build build-sanitize -j "$jobs"

# Only the threaded tests and what they link.
quiet cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_WERROR=ON \
  -DPICTAVO_SANITIZE=thread
quiet cmake --build build-tsan -j "$jobs" --target pictavo_threaded_tests

# Only the fuzz targets and the libraries they link, instrumented for libFuzzer.
quiet cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_WERROR=ON -DPICTAVO_FUZZ=ON
quiet cmake --build build-fuzz -j "$jobs" --target pictavo_fuzzers

quiet cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPICTAVO_WERROR=ON -DPICTAVO_TESTS=ON \
  -DPICTAVO_SANITIZED_BIN="$PWD/build-sanitize/bin" -DPICTAVO_TSAN_BIN="$PWD/build-tsan/bin" \
  -DPICTAVO_FUZZ_BIN="$PWD/build-fuzz/bin"
quiet cmake --build build -j "$jobs"
quiet tools/lint.sh build build-fuzz

cd build
exec ctest --output-on-failure -j "$jobs"
