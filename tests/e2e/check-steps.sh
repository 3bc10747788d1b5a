# The steps the desktop checks share, sourced once $work (the check's folder, which holds its
# programs' logs) and $check (its name, in what it says) are set. Where a check keeps what it
# saw last in $seen, a wait that times out says it.
fail() {
  echo "FAIL [$check]: $*" >&2
  local log
  for log in "$work"/*.log; do [[ -s $log ]] && { echo "--- ${log##*/}:" >&2; tail -n 15 "$log" >&2; }; done
  exit 1
}
note() { echo "[$check] $*"; }
wait_for() { # SECONDS WHAT COMMAND...
  local limit=$1 tries=$(($1 * 10)) what=$2; shift 2
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || fail "waited $limit s for $what${seen:+ (last seen: $seen)}"
    sleep 0.1
  done
}
# start LOG COMMAND...: runs COMMAND in the background, its output in $work/LOG.log, and
# records its process id in pids, for the cleanup to end it by.
start() {
  local log=$work/$1.log; shift
  "$@" >"$log" 2>&1 &
  pids+=($!)
}
