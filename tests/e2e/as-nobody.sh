# Sourced first by a check whose desktop programs refuse to run as root (caja, sway): as root,
# the check runs itself again as nobody, with a home of its own, and ends with its status.
if ((EUID == 0)); then
  as_nobody_home=$(mktemp -d "${TMPDIR:-/tmp}/as-nobody.XXXXXX") || exit 1
  chown 65534:65534 "$as_nobody_home"
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$as_nobody_home" "$0" "$@"
  as_nobody_status=$?
  rm -rf "$as_nobody_home"
  exit "$as_nobody_status"
fi
