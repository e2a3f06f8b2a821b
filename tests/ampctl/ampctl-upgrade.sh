#!/bin/sh
# ampctl upgrade end to end against the simulator (in the test's own network namespace, with
# every pause scaled down): usage errors, a full WRITE checked on the simulator's state dump, a
# failed section, INIT, and no amplifier.
# usage: ampctl-upgrade.sh AMPCTL AMPSIM
set -u
AMPCTL=$1
AMPSIM=$2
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
start_sim() { # ampsim arguments
  stop_sim
  rm -rf "$work/state" && mkdir "$work/state"
  : >"$work/sim.out"
  "$AMPSIM" --amps 1 --announce-interval 20 --state-dir "$work/state" "$@" >"$work/sim.out" &
  sim=$!
  wait_line "$work/sim.out" ready
}
dump() { kill -USR1 "$sim" && wait_line "$work/sim.out" dumped; }
run() { # exit status and stderr of ampctl upgrade ARGS
  "$AMPCTL" upgrade "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}
status_is() { [ "$(cat "$work/rc")" = "$1" ]; }
err_has() { grep -qxF "$1" "$work/err"; }
json_has() { grep -qF "$1" "$work/state/amp01.json"; }

mkdir "$work/fw"
head -c 65536 /dev/urandom >"$work/fw/init.lbr"
head -c 1000 /dev/urandom >"$work/fw/dsp240.bin"
head -c 3000 /dev/urandom >"$work/fw/mcu240.hex"
head -c 1024 "$work/fw/init.lbr" >"$work/record"
for _ in $(seq 64); do cat "$work/record"; done >"$work/memories"

run --sections memories,bogus
check "an unknown section is a usage error" status_is 2
run --lock abc --unlock
check "--lock with --unlock is a usage error" status_is 2
run --boot-address 127.0.0.2
check "--boot-address without --init is a usage error" status_is 2

check "simulator starts" start_sim --amp "1:name=Rack 3,firmware=22,upload-firmware=24"
run --host-address 127.0.0.1 --dir "$work/fw" --name "Line 7" --lock abcde
check "a full WRITE exits 0" status_is 0
check "it says so" err_has "Success. Your Amplifier has been updated"
check "one line per phase" err_has "Writing Dsp Firmware..."
check "state dumped" dump
check "64 memories of init.lbr's first record" cmp -s "$work/memories" "$work/state/amp01.lbr"
check "MCU image arrived unscrambled" cmp -s "$work/fw/mcu240.hex" "$work/state/amp01.mcu.bin"
check "512 DSP pages" json_has '"flashPages": 512'
check "name written" json_has '"name": "Line 7"'
check "locked" json_has '"lock": 64'
check "password written" json_has '"password": "abcde"'
check "new firmware" json_has '"firmware": 24'
check "no prepared image left" test ! -e "$work/fw/346.\$\$\$"

check "simulator restarts" start_sim --fault 1:tftp-error
run --host-address 127.0.0.1 --dir "$work/fw" --sections factory,mcu
check "a failed MCU section exits 1" status_is 1
check "and is named" err_has "Update failed: MCU"
check "state dumped" dump
check "the factory section still ran, keeping the reported name" json_has '"name": "Sim amplifier 1"'

check "a boot loader waits" start_sim --amp 1:boot-loader=1 --boot-window 20000
run --init --boot-address 127.0.0.2 --dir "$work/fw"
check "INIT exits 0" status_is 0
check "state dumped" dump
check "INIT uploads the image" cmp -s "$work/fw/mcu240.hex" "$work/state/amp01.mcu.bin"

check "an amplifier that does not announce" start_sim --fault 1:no-announce
run --host-address 127.0.0.1 --dir "$work/fw"
check "no amplifier exits 3" status_is 3
check "and says so" err_has "Amplifier not Found"

check "a silent amplifier" start_sim --fault 1:silent
run --host-address 127.0.0.1 --dir "$work/fw"
check "an amplifier that does not answer exits 3" status_is 3

[ "$failures" -eq 0 ]
