#!/bin/sh
# ampctl upgrade's factory section against an amplifier whose replies go wrong (in the test's
# own network namespace, every pause scaled down): it writes back only the lock state, password
# and name the amplifier reported in this run, or the ones given; when one did not come, it
# sends nothing of itself and fails. Lost, late (250 and 450 ms and one later than its wait, all
# scaled), duplicated and padded replies.
# usage: ampctl-factory-replies.sh AMPCTL AMPSIM
set -u
AMPCTL=$1
AMPSIM=$2
. "$(dirname "$0")/../support/ampctl-script.sh"
# The amplifier has a name, is locked and has its own password.
start_sim() { # further ampsim arguments
  stop_sim
  rm -rf "$work/state" "$work/record" && mkdir "$work/state"
  : >"$work/sim.out"
  "$AMPSIM" --amps 1 --announce-interval 20 --state-dir "$work/state" --record "$work/record" \
    --amp "1:name=Rack 3,lock=locked,password=SECRET12" "$@" >"$work/sim.out" &
  sim=$!
  wait_line "$work/sim.out" ready
}
dump() { kill -USR1 "$sim" && wait_line "$work/sim.out" dumped; }
run() { # exit status and stderr of ampctl upgrade --sections factory ARGS
  "$AMPCTL" upgrade --host-address 127.0.0.1 --dir "$work" --sections factory "$@" \
    >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}
status_is() { [ "$(cat "$work/rc")" = "$1" ]; }
err_has() { grep -qF "$1" "$work/err"; }
json_has() { grep -qF "$1" "$work/state/amp01.json"; }
# Kind-4 frames with this code (two hex digits) on the command port.
sent() { awk -v code="$1" '$4 == 2861 && substr($7, 1, 6) == "0400" code' "$work/record" | wc -l; }
unchanged() {
  dump && json_has '"name": "Rack 3"' && json_has '"lock": 64' && json_has '"password": "SECRET12"'
}
nothing_sent() { [ "$(sent 23)" -eq 0 ] && [ "$(sent 29)" -eq 0 ] && [ "$(sent 1b)" -eq 0 ]; }
written_back() { # the section ran, with what the amplifier reported
  status_is 0 && [ "$(sent 23)" -eq 1 ] && [ "$(sent 29)" -eq 1 ] && [ "$(sent 1b)" -eq 1 ] &&
    unchanged
}

for fault in lose-replies=3 late-replies=25 late-replies=45 late-replies=150; do
  check "simulator starts ($fault)" start_sim --fault "1:$fault"
  run
  check "$fault: the reported lock, password and name are written back" written_back
done

# Duplicates come right behind their first copy however fast the clock runs: the short wait
# after an answer that lets them land is real time, so this row runs at full time (a tenth of
# it, under the sanitizers' load, let a copy arrive after the next request had left).
check "simulator starts (duplicate-replies)" start_sim --fault 1:duplicate-replies
AMP_TIME_SCALE=1 run
check "duplicate-replies: the reported lock, password and name are written back" written_back

check "simulator starts (replies padded to 64 bytes)" start_sim --amp 1:reply-size=64
run
check "padded replies: the reported values are written back" written_back

check "simulator starts (status and name lost)" start_sim --fault 1:lose-replies=6
run
check "not received: the section fails" status_is 1
check "and says why" err_has "the amplifier's lock state and password and its name were not received"
check "and is named" err_has "Update failed: Factory Parameters"
check "nothing of it was sent" nothing_sent
check "the amplifier keeps its name and lock" unchanged

check "simulator starts (status and name lost, values given)" start_sim --fault 1:lose-replies=6
run --name "Line 7" --lock NEWPASS1
check "given values: the section runs" status_is 0
check "state dumped" dump
check "the given name is written" json_has '"name": "Line 7"'
check "the given password is written" json_has '"password": "NEWPASS1"'

[ "$failures" -eq 0 ]
