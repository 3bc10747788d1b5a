#!/usr/bin/env bash
# Times a list edit (Move Up, which rebuilds the playlist) with a 100,000-picture tree listed
# through "Add All Subfolders In Folder" (111 folders) and unchanged since the last rebuild,
# beside the rebuild of the same lists by a collection that has read nothing yet, alternating
# in one run; prints the ratio. Usage: bench/collection-list-edit.sh [BUILD_DIR]. The trees are
# made once at $PICTAVO_BENCH_EDIT_TREE (or /tmp/pictavo-bench-edit-tree) and beside it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
tree="${PICTAVO_BENCH_EDIT_TREE:-/tmp/pictavo-bench-edit-tree}"
cmake --build "$build" --target bench_list_edit >/dev/null
# The same tree twice: with 3% of its files dot-files, each of which every rebuild asks about
# again, and with none.
for share in 0.03 0; do
  at="$tree"
  [[ $share == 0 ]] && at="$tree-no-dot-files"
  if [[ ! -d $at ]]; then
    # 110 folders below the top, 1,100 files each, nine in eleven of them pictures.
    python3 "$here/collection/make-tree.py" "$at" 110 1100 "$share"
    # A folder changed within the last two seconds is read again whatever its times say.
    sleep 3
  fi
  echo "dot-file share $share:"
  "$(cd "$build" && pwd)/bin/bench_list_edit" "$at"
done
