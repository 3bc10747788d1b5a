#!/usr/bin/env bash
# tests/layers.sh [SRC_DIR] — the include rules CMake's targets cannot enforce by themselves,
# since every target sees the whole of src/ on its include path:
#  - Linux's classes (src/platform/linux/) are named only below src/platform/linux/ and by the
#    composition root (src/app/Pictavo.cpp); everything else goes through platform/'s
#    interfaces;
#  - the system's own headers (POSIX's, xcb's, Wayland's, GLib's) are included only below
#    src/platform/linux/: a portable folder that reached for them would build here and nowhere
#    else;
#  - a wallpaper backend's folder (each folder of src/platform/linux/wallpaper/ but the shared
#    ones below them) is included only from itself and from the factory that builds them all.
# Prints each include that breaks a rule and exits 1; silent when none does.
set -euo pipefail
src=$(realpath "${1:-$(dirname "$0")/../src}")
wallpaper=platform/linux/wallpaper
# What the backends share, below all of them.
shared=" picture xcb "
root=app/Pictavo.cpp
factory=$wallpaper/WallpaperFactory.cpp

# The backend folder the path $1 (relative to src/) lies in, or nothing, in $backend. No
# subshells here: the check runs once per include.
backend_of() {
    backend=
    [[ $1 == $wallpaper/*/* ]] || return 0
    local folder=${1#"$wallpaper"/}
    folder=${folder%%/*}
    [[ $shared == *" $folder "* ]] || backend=$folder
}

# $1 with its "." and ".." parts worked out, without asking the file system, in $normal.
normalise() {
    local part parts out=()
    IFS=/ read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        case $part in
        '' | .) ;;
        ..) ((${#out[@]} == 0)) || unset 'out[${#out[@]}-1]' ;;
        *) out+=("$part") ;;
        esac
    done
    normal=
    for part in "${out[@]}"; do normal+=${normal:+/}$part; done
}

status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]'
while IFS= read -r hit; do
    from=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ $include ]] || continue
    name=${BASH_REMATCH[1]}
    if [[ $from != platform/linux/* &&
        $name =~ ^(xcb/|X11/|wayland-|gio/|glib|sys/|unistd\.h|fcntl\.h|signal\.h|dlfcn\.h) ]]; then
        echo "$from:$line: includes <$name>: the system's own headers belong below platform/linux/"
        status=1
    fi
    # As the compiler finds it: beside the including file first, then from src/.
    here=.
    [[ $from == */* ]] && here=${from%/*}
    if [[ -e $src/$here/$name ]]; then
        normalise "$here/$name"
    else
        normalise "$name"
    fi
    to=$normal
    if [[ $to == platform/linux/* && $from != platform/linux/* && $from != "$root" ]]; then
        echo "$from:$line: includes $to: only platform/linux/ and $root name Linux's classes"
        status=1
    fi
    backend_of "$from"
    own=$backend
    backend_of "$to"
    if [[ -n $backend && $own != "$backend" && $from != "$factory" ]]; then
        echo "$from:$line: includes $to: the $backend backend's folder is for itself and $factory"
        status=1
    fi
done < <(cd "$src" && grep -rnE --include='*.cpp' --include='*.h' "$include" . | sed 's|^\./||' | sort)
exit "$status"
