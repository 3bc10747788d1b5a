#!/usr/bin/env bash
# Times the playlist rebuild of a 100,000-file tree beside find(1) on the same tree, warm cache,
# in one hyperfine run, and prints the ratio. Usage: bench/collection-rebuild.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
tree="${PICTAVO_BENCH_TREE:-/tmp/pictavo-bench-tree}"
"$here/../tools/deps.sh" hyperfine
cmake --build "$build" --target bench_rebuild >/dev/null
[ -d "$tree" ] || python3 "$here/collection/make-tree.py" "$tree"

rebuild="$(cd "$build" && pwd)/bin/bench_rebuild"
echo "rebuild finds $("$rebuild" "$tree") pictures; find finds $(find "$tree" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' -o -iname '*.gif' \) | wc -l) (find follows no links)"
"$rebuild" "$tree" --memory | tail -1
hyperfine -N --warmup 3 --runs 20 --export-json /tmp/pictavo-rebuild.json \
  "$rebuild $tree" \
  "find $tree -type f ( -iname *.jpg -o -iname *.jpeg -o -iname *.bmp -o -iname *.gif )"
python3 - <<'PY'
import json
r = json.load(open("/tmp/pictavo-rebuild.json"))["results"]
print("rebuild / find = %.2f (mean %.1f ms vs %.1f ms)" % (r[0]["mean"] / r[1]["mean"], r[0]["mean"] * 1e3, r[1]["mean"] * 1e3))
PY
