#!/usr/bin/env bash
# The README's recipes for building, packaging and installing, as written, in a fresh clone of
# what is committed here (as root, on Debian 12): tools/run.sh (with --version, so the program
# says its version and ends) and then the package command; and a build of the program's target
# alone in a new build folder, then its install (into a folder of its own, by DESTDIR). Each
# builds from nothing, so this takes several minutes; the test suite checks the same install
# rules on its own build (e2e.installed-tree).
set -uo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pictavo-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

git clone -q "$source" "$work/clone" || fail "could not clone $source"
cd "$work/clone" || exit 1

step "tools/run.sh, then (cd build && cpack -G DEB)"
tools/run.sh --version >"$work/run.log" 2>&1 || fail "tools/run.sh: $(tail -n 5 "$work/run.log")"
grep -q '^Pictavo ' "$work/run.log" || fail "the program did not say its version: $(tail -n 5 "$work/run.log")"
(cd build && cpack -G DEB) >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -n 5 "$work/cpack.log")"
deb=$(echo build/pictavo_*_amd64.deb)
[[ -f $deb ]] || fail "no package in build/"
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot read $deb"
grep -q './usr/share/man/man1/pictavo.1.gz' <<<"$contents" || fail "the package has no manual page"

step "cmake --build B --target pictavo && cmake --install B"
cmake -S . -B B -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/b.log" 2>&1 &&
  cmake --build B --target pictavo >>"$work/b.log" 2>&1 || fail "the build: $(tail -n 5 "$work/b.log")"
DESTDIR=$work/root cmake --install B >"$work/install.log" 2>&1 ||
  fail "the install: $(tail -n 5 "$work/install.log")"
for file in bin/pictavo share/man/man1/pictavo.1.gz share/doc/pictavo/copyright share/pictavo/none.ico; do
  [[ -f $work/root/usr/local/$file ]] || fail "not installed: $file"
done
echo "passed"
