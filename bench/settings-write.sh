#!/usr/bin/env bash
# Times one writeMany of the two lists at their largest (200,000 files, 2,000 folders) beside a
# plain QSaveFile write of the same bytes, alternating in one run, the read of the file after
# another writer replaced it beside reading its bytes alone, and the peak memory one writeMany
# adds. Usage: bench/settings-write.sh [BUILD_DIR]. The files go to a fresh folder under
# /var/tmp (a disk, as ~/.config is) or to $PICTAVO_BENCH_DIR.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
cmake --build "$build" --target bench_settings_write bench_list_snapshot >/dev/null
if [[ -n ${PICTAVO_BENCH_DIR:-} ]]; then
  dir=$PICTAVO_BENCH_DIR
else
  dir=$(mktemp -d /var/tmp/pictavo-bench-settings.XXXXXX)
  trap 'rm -rf "$dir"' EXIT
fi
bench="$(cd "$build" && pwd)/bin/bench_settings_write"
"$bench" "$dir"
"$bench" "$dir" --memory
# What the same save costs the window: only the snapshot, taken on its thread.
"$(cd "$build" && pwd)/bin/bench_list_snapshot"
