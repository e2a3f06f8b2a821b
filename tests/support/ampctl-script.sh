# What the ampctl scripts share: a scratch folder, one simulator at a time, checks counted.
# Sourced by the test scripts after AMPCTL and AMPSIM are set.
export AMP_TIME_SCALE=0.1

work=$(mktemp -d)
sim=""
stop_sim() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  sim=""
}
trap 'stop_sim; rm -rf "$work"' EXIT

failures=0
check() { # description, then a command that must succeed
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
wait_line() { # file, line prefix: waits up to 10 s for it
  for _ in $(seq 200); do
    grep -q "^$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
