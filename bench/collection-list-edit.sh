#!/usr/bin/env bash
# Times a list edit (Move Up, which rebuilds the playlist) with a 100,000-picture tree listed
# through "Add All Subfolders In Folder" (111 folders) and unchanged since the last rebuild,
# beside the rebuild of the same lists by a collection that has read nothing yet, alternating
# in one run; prints the ratio. Usage: bench/collection-list-edit.sh [BUILD_DIR]. The tree is
# made once at $PICTAVO_BENCH_EDIT_TREE, or /tmp/pictavo-bench-edit-tree.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
tree="${PICTAVO_BENCH_EDIT_TREE:-/tmp/pictavo-bench-edit-tree}"
cmake --build "$build" --target bench_list_edit >/dev/null
if [[ ! -d $tree ]]; then
  # 110 folders below the top, 1,100 files each, nine in eleven of them pictures.
  python3 "$here/collection/make-tree.py" "$tree" 110 1100
  # A folder changed within the last two seconds is read again whatever its times say.
  sleep 3
fi
"$(cd "$build" && pwd)/bin/bench_list_edit" "$tree"
