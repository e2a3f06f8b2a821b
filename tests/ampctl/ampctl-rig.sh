#!/bin/sh
# ampctl backup, verify and restore end to end against eight simulated amplifiers holding
# different libraries (one with wrong CRCs on its first reads, one silent, one padding every
# reply to 64 bytes), in the test's own network namespace with every pause scaled down: the
# files equal the simulator's memories byte for byte, verify names exactly the one field
# changed since, and restore makes a fresh simulator's memories equal the files.
# usage: ampctl-rig.sh AMPCTL AMPSIM
set -u
AMPCTL=$1
AMPSIM=$2
. "$(dirname "$0")/../support/ampctl-script.sh"
start_sim() { # ampsim arguments
  stop_sim
  rm -rf "$work/state" && mkdir "$work/state"
  : >"$work/sim.out"
  : >"$work/rx.log"
  "$AMPSIM" --amps 8 --announce-interval 50 --state-dir "$work/state" --record "$work/rx.log" \
    "$@" >"$work/sim.out" &
  sim=$!
  wait_line "$work/sim.out" ready
}
dump() { : >"$work/sim.out" && kill -USR1 "$sim" && wait_line "$work/sim.out" dumped; }
run() { # ampctl COMMAND ARGS: exit status, stdout, stderr
  "$AMPCTL" "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}
status_is() { [ "$(cat "$work/rc")" = "$1" ]; }
out_has() { grep -qxF -- "$1" "$work/out"; }
err_has() { grep -qF -- "$1" "$work/err"; }
mac() { printf '0A.53.49.4D.00.%02X' "$1"; }
same() { cmp -s "$1" "$2"; }
nothing_sent() { ! [ -s "$work/rx.log" ]; }

# Eight different libraries; amplifier 5 is silent, 3 gets wrong CRCs on its first three memory
# reads, 8 pads its replies, 2 is locked, 6 has memory 12 current.
for n in 1 2 3 4 5 6 7 8; do head -c 65536 /dev/urandom >"$work/lib$n.lbr"; done
libs() { for n in 1 2 3 4 5 6 7 8; do printf -- '--amp %s:library=%s ' "$n" "$work/lib$n.lbr"; done; }
rig_faults="--fault 3:bad-crc-reads=3 --fault 5:silent --amp 8:reply-size=64 --amp 2:lock=locked --amp 6:memory=11"

# Usage errors send nothing.
check "simulator starts" start_sim
while IFS='|' read -r args why; do
  eval "run $args"
  check "usage error: $args" status_is 2
  check "  says: $why" err_has "$why"
done <<'EOF2'
backup --amps 127.0.0.2,nowhere|nowhere is not an IPv4 address
backup --amps $(seq -s, -f 127.0.0.%g 2 34)|--amps: at most 32 entries
backup --out=|--out: needs a folder
verify --host-address 127.0.0.1|missing --dir DIR
restore --host-address 127.0.0.1|missing --dir DIR
verify --dir /nonexistent-folder --host-address 127.0.0.1|is not a folder
EOF2
check "  nothing was sent" nothing_sent

# No amplifier: exit 3.
stop_sim
run backup --host-address 127.0.0.1 --out "$work/none"
check "backup without amplifiers exits 3" status_is 3
check "  and leaves no folder" test ! -e "$work/none"
run backup --host-address 127.0.0.1 --out "$work/none" --amps 127.0.0.2
check "backup of an address where nothing answers exits 3" status_is 3

# shellcheck disable=SC2046,SC2086
check "simulator starts with eight amplifiers" start_sim $(libs) $rig_faults
run backup --host-address 127.0.0.1 --out "$work/bk"
check "backup with a silent amplifier exits 1" status_is 1
check "  names it" err_has "not backed up: $(mac 5) at 127.0.0.6"
check "  prints the folder" out_has "$work/bk"
check "  the silent amplifier has no library" test ! -e "$work/bk/$(mac 5).lbr"
check "  the scene holds eight amplifiers" test "$(wc -c <"$work/bk/rig.scn")" = 1153
check "  the index has a line per amplifier" test "$(wc -l <"$work/bk/index.csv")" = 9
check "  the index says what it found" grep -qxF \
  "$(mac 6),127.0.0.7,Sim amplifier 6,Tavik DSP,2.4,12,unlocked,ok" "$work/bk/index.csv"
check "  and the locked one" grep -qF "$(mac 2),127.0.0.3,Sim amplifier 2,Tavik DSP,2.4,1,locked,ok" \
  "$work/bk/index.csv"
check "  and the silent one" grep -qxF "$(mac 5),127.0.0.6,,,,,,no answer" "$work/bk/index.csv"
check "state dumped" dump
for n in 1 2 3 4 6 7 8; do
  check "  amplifier $n's file equals its memories" same "$work/bk/$(mac "$n").lbr" \
    "$(printf '%s/state/amp%02d.lbr' "$work" "$n")"
done

# Addresses instead of discovery.
run backup --host-address 127.0.0.1 --out "$work/two" --amps 127.0.0.9,127.0.0.4
check "backup of two addresses exits 0" status_is 0
check "  writes their two libraries" same "$work/two/$(mac 8).lbr" "$work/bk/$(mac 8).lbr"
check "  in the order given" sh -c "sed -n 2p '$work/two/index.csv' | grep -q '^$(mac 8),'"

run verify --host-address 127.0.0.1 --dir "$work/bk"
check "verify of the unchanged rig exits 1 (the silent amplifier)" status_is 1
check "  seven amplifiers equal" test "$(grep -c ': equal$' "$work/out")" = 7

# Amplifier 4's memory 8 gets another gain in output 1's band 5 (bytes 7542..7543).
cp "$work/lib4.lbr" "$work/lib4-changed.lbr"
printf '\001\002' | dd of="$work/lib4-changed.lbr" bs=1 seek=7542 conv=notrunc 2>/dev/null
# shellcheck disable=SC2046,SC2086
check "simulator starts with amplifier 4 changed" start_sim $(libs) $rig_faults \
  --amp "4:library=$work/lib4-changed.lbr"
run verify --host-address 127.0.0.1 --dir "$work/bk"
check "verify after the change exits 1" status_is 1
check "  amplifier 4: one memory differs" out_has "$(mac 4) at 127.0.0.5 \"Sim amplifier 4\": 1 memories differ"
check "  exactly memory 8, output 1 EQ band 5 gain" test \
  "$(grep '^  ' "$work/out")" = "  memory 8: output 1 EQ band 5 gain: file $(od -An -td2 -j7542 -N2 "$work/lib4.lbr" | tr -d ' '), amplifier 513"
check "  the others are equal" test "$(grep -c ': equal$' "$work/out")" = 6

# Restore into a fresh simulator: without --yes nothing is sent.
check "fresh simulator starts" start_sim --amp 2:lock=locked --fault 3:error-writes=1
run restore --dir "$work/bk" --host-address 127.0.0.1
check "restore without --yes exits 2" status_is 2
check "  says what would be written" out_has "  $(mac 6): 64 memories from $(mac 6).lbr, then memory 12 activated"
check "  and sends nothing" nothing_sent
run restore --dir "$work/bk" --host-address 127.0.0.1 --yes
check "restore with a locked amplifier exits 1" status_is 1
check "  names the locked one" err_has "$(mac 2) at 127.0.0.3: locked, refused"
check "  names the one without a file" err_has "$(mac 5): no library file"
check "  names the memory amplifier 3 refused" err_has "Restore: not every memory was stored in $(mac 3) at 127.0.0.4."
check "  as refused" err_has "Refused by the amplifier: memory 01."
check "state dumped" dump
check "  amplifier 3 holds the rest of its file" cmp -s -i 1024 "$work/bk/$(mac 3).lbr" "$work/state/amp03.lbr"
check "  but not the refused memory" sh -c "! cmp -s -n 1024 '$work/bk/$(mac 3).lbr' '$work/state/amp03.lbr'"
for n in 1 4 6 7 8; do
  check "  amplifier $n's memories equal its file" same "$work/bk/$(mac "$n").lbr" \
    "$(printf '%s/state/amp%02d.lbr' "$work" "$n")"
done
check "  the locked amplifier kept its memories" sh -c \
  "! cmp -s '$work/bk/$(mac 2).lbr' '$work/state/amp02.lbr'"
check "  amplifier 6 has memory 12 active" grep -q '"currentMemory": *11' "$work/state/amp06.json"

# --amps picks amplifiers by MAC.
check "fresh simulator starts" start_sim
run restore --dir "$work/bk" --host-address 127.0.0.1 --yes --amps "$(mac 7)"
check "restore of one amplifier exits 0" status_is 0
check "state dumped" dump
check "  amplifier 7 restored" same "$work/bk/$(mac 7).lbr" "$work/state/amp07.lbr"
for n in 1 8; do
  check "  amplifier $n untouched" sh -c "! cmp -s '$work/bk/$(mac $n).lbr' '$work/state/amp0$n.lbr'"
done

[ "$failures" -eq 0 ]
