#!/usr/bin/env bash
# tools/fuzz-long.sh [BUILD_DIR [TARGET...]] — the long fuzzing run: builds the fuzz tree
# (default build-fuzz: clang, PICTAVO_FUZZ) and runs each fuzz target of fuzz/ (or the ones
# named) for ten million inputs, one after another, printing for each how many inputs it ran
# and any crash or broken property it found. A failing input is kept in
# BUILD_DIR/fuzz-artifacts/, each target's full log in BUILD_DIR/fuzz-logs/. Exits 1 when any
# target found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-fuzz}")
runs=10000000
tools/deps.sh || exit 1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
{ cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPICTAVO_WERROR=ON -DPICTAVO_FUZZ=ON && cmake --build "$build" -j "$(nproc)" --target pictavo_fuzzers; } \
    >"$log" 2>&1 || { cat "$log"; exit 1; }

read -ra names < <(sed -nE 's/^set\(PICTAVO_FUZZERS (.*)\)$/\1/p' fuzz/fuzzers.cmake)
if (($# > 1)); then
    names=("${@:2}")
fi
mkdir -p "$build/fuzz-logs"
status=0
for name in "${names[@]}"; do
    out="$build/fuzz-logs/$name.log"
    PICTAVO_FUZZ_ARTIFACTS="$build/fuzz-artifacts" fuzz/run.sh "$build/bin/${name}_fuzzer" \
        "fuzz/corpus/$name" -runs="$runs" >"$out" 2>&1 || status=1
    tail -n 1 "$out"
    # What a broken property failed with (the input, the values).
    grep -A1 '^Property failed:' "$out" | tail -n +2 | sed 's/^ */    /'
done
exit "$status"
