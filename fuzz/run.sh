#!/usr/bin/env bash
# fuzz/run.sh FUZZER SEEDS [LIBFUZZER_OPTION...] — runs one fuzz target over the seed folder,
# then goes on for as long as the options say (-max_total_time=15, -runs=10000000). It prints
# one line: how many inputs ran, and whether one crashed or broke a property. Inputs found on
# the way are written to a throwaway folder; the seed folder is never written to. A failing
# input is saved as $PICTAVO_FUZZ_ARTIFACTS/NAME-crash-… (default: the current folder), and the
# full log, with the input's bytes, is printed above the line.
set -uo pipefail
fuzzer=$1
seeds=$2
shift 2
name=$(basename "$fuzzer" _fuzzer)
artifacts=${PICTAVO_FUZZ_ARTIFACTS:-$PWD}
mkdir -p "$artifacts"
scratch=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$scratch" "$log"' EXIT

# An input taking ten seconds is a finding too. The scratch corpus comes first: libFuzzer adds
# what it finds to the first folder it is given.
"$fuzzer" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$@" \
    "$scratch" "$seeds" >"$log" 2>&1
status=$?
stat() { sed -nE "s/^stat::$1: *([0-9]+).*/\\1/p" "$log" | tail -1; }
runs=$(stat number_of_executed_units)
if ((status == 0)); then
    echo "$name: ${runs:-?} inputs in ${SECONDS}s ($(stat average_exec_per_sec)/s," \
        "peak RSS $(stat peak_rss_mb) MB), no crash"
    exit 0
fi
if grep -q 'libFuzzer: run interrupted' "$log"; then
    echo "$name: ${runs:-?} inputs in ${SECONDS}s, interrupted before the end, no crash"
    exit "$status"
fi
cat "$log"
what=$(grep -m1 -E '^Property failed:|ERROR: |runtime error:|deadly signal|timeout' "$log")
input=$(sed -nE 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -1)
echo "$name: ${runs:-?} inputs, CRASH: ${what:-exit status $status}; input kept in ${input:-(none)}"
exit "$status"
