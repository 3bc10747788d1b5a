#!/usr/bin/env bash
# tools/lint.sh [BUILD_DIR [FUZZ_BUILD_DIR]] — the code checks: every tracked C++ file as
# .clang-format has it, and no clang-tidy finding (.clang-tidy's checks) in any of the
# project's translation units or its own headers. Silent when both pass; otherwise prints what
# failed and exits 1.
#
# BUILD_DIR (default: build) is a configured build whose compile_commands.json lists the
# translation units. The fuzz targets (fuzz/) are compiled only in a PICTAVO_FUZZ tree, so
# FUZZ_BUILD_DIR's compile_commands.json is read too: given, it must be configured; not given,
# build-fuzz is read if it has been configured. The trees' generated headers (ui_Form1.h, the
# tests' .moc files) are brought up to date here if they are Ninja builds, which is quick once
# they have been built.
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../build}")
fuzz_build=$(realpath -m "${2:-$(dirname "$0")/../build-fuzz}")
cd "$(dirname "$0")/.."
root=$PWD
trees=("$build")
if (($# >= 2)) || [[ -f $fuzz_build/compile_commands.json ]]; then
    trees+=("$fuzz_build")
fi
jobs=$(nproc)
status=0

# --- Format ---------------------------------------------------------------------------------
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
format_log=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1) || {
    violation='s/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p'
    mapfile -t unformatted < <(sed -nE "$violation" <<<"$format_log" | sort -u)
    if ((${#unformatted[@]})); then
        echo "Not formatted as .clang-format says (${#unformatted[@]} files):"
        printf '  %s\n' "${unformatted[@]}"
        echo "Fix them with (in $root):"
        echo "  clang-format -i ${unformatted[*]}"
    else
        echo "$format_log"
    fi
    status=1
}

# --- clang-tidy -----------------------------------------------------------------------------
for tree in "${trees[@]}"; do
    if [[ ! -f $tree/compile_commands.json ]]; then
        echo "No $tree/compile_commands.json: configure and build first," \
            "e.g. cmake -S . -B build -G Ninja && cmake --build build" >&2
        exit 1
    fi

    # The generated headers the sources include must exist: run every AUTOMOC/AUTOUIC step
    # (with another generator than Ninja, the build must have run).
    autogen=()
    if [[ -f $tree/build.ninja ]]; then
        mapfile -t autogen < <(ninja -C "$tree" -t targets all | sed -nE 's/^([^ :]+_autogen): phony$/\1/p')
    fi
    if ((${#autogen[@]})); then
        autogen_log=$(cmake --build "$tree" --target "${autogen[@]}" 2>&1) || {
            echo "$autogen_log"
            exit 1
        }
    fi
done

# The project's translation units: the tracked sources the trees compile (not moc_*.cpp,
# qrc_*.cpp and the other files generated in the build folder), each once. A source built into
# several targets (tst_x11wallpaper.cpp) or trees (src/ is in both) keeps its first command:
# the others differ only in the target's autogen folder or the instrumentation, and clang-tidy
# would check the file once per command.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
units_of_dbs='
import json, os, sys
root, merged, dbs = sys.argv[1], sys.argv[2], sys.argv[3:]
tracked = {os.path.join(root, line.strip()) for line in sys.stdin if line.strip()}
units = {}
for name in dbs:
    with open(name) as db:
        entries = json.load(db)
    if not any(os.path.normpath(os.path.join(e["directory"], e["file"])) in tracked for e in entries):
        sys.exit(name + " lists none of the project\x27s sources")
    for e in entries:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if path in tracked and path not in units:
            units[path] = e
with open(merged, "w") as db:
    json.dump(list(units.values()), db, indent=1)
print("\n".join(sorted(units)))
'
mapfile -t units < <(git ls-files '*.cpp' |
    python3 -c "$units_of_dbs" "$root" "$logs/compile_commands.json" \
        "${trees[@]/%//compile_commands.json}")
if ((${#units[@]} == 0)); then
    exit 1
fi

# One clang-tidy per unit, $jobs at a time, each into its own log; any finding is an error.
export logs
printf '%s\n' "${units[@]}" | xargs -d '\n' -P "$jobs" -I{} sh -c '
    log="$logs/$(printf "%s" "$1" | tr / _).log"
    clang-tidy -p "$logs" --quiet --warnings-as-errors="*" "$1" >"$log" 2>&1 || touch "$log.failed"
' sh {}
failed=("$logs"/*.failed)
if [[ -e ${failed[0]} ]]; then
    echo "clang-tidy findings (.clang-tidy) in ${#failed[@]} of ${#units[@]} translation units:"
    # Each finding once (a header's is reported by every unit that includes it), with its
    # source line and notes, without clang's tallies ("3 warnings generated.").
    for f in "${failed[@]}"; do cat "${f%.failed}"; done | awk '
        /^[0-9]+ (warnings?|errors?)( and [0-9]+ (warnings?|errors?))? (generated|treated as errors?)\.?$/ { next }
        /^Error while processing / { next }
        /^[^ ].*:[0-9]+:[0-9]+: (error|warning): / { flush() }
        { block = block $0 "\n" }
        END { flush() }
        function flush() { if (block != "" && !(block in seen)) { seen[block] = 1; printf "%s", block }; block = "" }'
    status=1
fi

exit "$status"
