#!/bin/sh
# ampctl upgrade end to end against the simulator (in the test's own network namespace, with
# every pause scaled down): usage errors, the check of the firmware files before anything is
# sent, a full WRITE checked on the simulator's state dump, a failed section, INIT, the
# installed firmware folder, ports held by another program, no amplifier and one that stops
# answering; every run that starts ends with its summary line.
# usage: ampctl-upgrade.sh AMPCTL AMPSIM
set -u
AMPCTL=$1
AMPSIM=$2
. "$(dirname "$0")/../support/ampctl-script.sh"
start_sim() { # ampsim arguments
  stop_sim
  rm -rf "$work/state" && mkdir "$work/state"
  : >"$work/sim.out"
  : >"$work/rx.log"
  "$AMPSIM" --amps 1 --announce-interval 20 --state-dir "$work/state" --record "$work/rx.log" \
    "$@" >"$work/sim.out" &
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
err_says() { grep -qF -- "$1" "$work/err"; }
one_line() { [ "$(wc -l <"$work/err")" = 1 ]; }
last_line_is() { [ "$(tail -n 1 "$work/err")" = "$1" ]; }
nothing_sent() { ! [ -s "$work/rx.log" ]; }
once() { [ "$(grep -cxF "$1" "$work/err")" = 1 ]; }
json_has() { grep -qF "$1" "$work/state/amp01.json"; }

mkdir "$work/fw"
head -c 65536 /dev/urandom >"$work/fw/init.lbr"
head -c 1000 /dev/urandom >"$work/fw/dsp240.bin"
head -c 3000 /dev/urandom >"$work/fw/mcu240.hex"
head -c 1024 "$work/fw/init.lbr" >"$work/record"
for _ in $(seq 64); do cat "$work/record"; done >"$work/memories"

# ampctl --help shows upgrade's own synopsis, --boot-port included.
"$AMPCTL" --help >"$work/help"
"$AMPCTL" upgrade --help >"$work/upgrade-help"
check "ampctl --help lists --boot-port" grep -q -- "--boot-port" "$work/help"
check "ampctl --help and ampctl upgrade --help give one synopsis" sh -c "
  grep -qxF \"  \$(sed -n '1s/^usage: //p' '$work/upgrade-help')\" '$work/help' &&
  grep -qxF \"\$(sed -n 2p '$work/upgrade-help')\" '$work/help'"

run --sections memories,bogus
check "an unknown section is a usage error" status_is 2
run --lock abc --unlock
check "--lock with --unlock is a usage error" status_is 2
run --boot-address 127.0.0.2
check "--boot-address without --init is a usage error" status_is 2

# Options that would do nothing are usage errors that say why, and nothing is sent.
check "simulator starts" start_sim
while IFS='|' read -r args why; do
  eval "run $args"
  check "usage error: $args" status_is 2
  check "  says: $why" err_says "$why"
  check "  in one line" one_line
done <<'EOF2'
--host-address 127.0.0.1 --sections mcu --lock SECRET12|--lock is written only by the factory section
--host-address 127.0.0.1 --sections dsp --unlock|--unlock is written only by the factory section
--host-address 127.0.0.1 --sections memories --name X|--name is written only by the factory section
--init --sections mcu|--sections does nothing with --init
--init --lock abc|--lock does nothing with --init
--init --name X|--name does nothing with --init
--host-address 127.0.0.1 --lock LONGPASSWORD123|the password has 15 characters; a password is 1 to 8
--host-address 127.0.0.1 --lock ""|the password is empty
--host-address 127.0.0.1 --lock=|the password is empty
--host-address 127.0.0.1 --lock "pass€€€€€"|the password has 9 characters
--host-address 127.0.0.1 --lock "Ωmega"|8-bit text cannot hold
--init=yes|--init takes no value
--host-address=192.168.0.300|--host-address: 192.168.0.300 is not an IPv4 address
--init --boot-address=127.0.0|--boot-address: 127.0.0 is not an IPv4 address
EOF2
check "nothing was sent for them" nothing_sent

# Every selected section's file is checked before anything is sent: exit 1, naming the file
# and the folder.
mkdir "$work/bad"
cp "$work/fw/init.lbr" "$work/fw/mcu240.hex" "$work/bad/"
: >"$work/bad/dsp240.bin"
run --host-address 127.0.0.1 --dir "$work/bad"
check "an empty dsp240.bin stops the run before it starts" status_is 1
check "  naming it and the folder" \
  err_has "Nothing was written. In the firmware folder $work/bad: dsp240.bin is empty."
check "  and ends with the summary" last_line_is \
  "Summary: succeeded: none; failed: none; not reached: Memories, Factory Parameters, DSP, MCU"
rm "$work/bad/dsp240.bin" && mkdir "$work/bad/dsp240.bin"
run --host-address 127.0.0.1 --dir "$work/bad" --sections dsp,mcu
check "a folder as dsp240.bin is refused, not a crash" status_is 1
check "  naming it" err_says "dsp240.bin is not a regular file"
rmdir "$work/bad/dsp240.bin" && mkfifo "$work/bad/dsp240.bin"
run --host-address 127.0.0.1 --dir "$work/bad" --sections dsp
check "a named pipe as dsp240.bin is refused without waiting for a writer" status_is 1
rm "$work/bad/dsp240.bin"
head -c 131073 /dev/zero >"$work/bad/dsp240.bin"
: >"$work/bad/mcu240.hex"
run --host-address 127.0.0.1 --dir "$work/bad" --sections factory,dsp,mcu
check "an oversized DSP image and an empty MCU image are both named" err_has \
  "Nothing was written. In the firmware folder $work/bad: dsp240.bin is larger than 131072 bytes; mcu240.hex is empty."
run --host-address 127.0.0.1 --dir /does-not-exist --sections factory
check "a firmware folder that does not exist stops the run at once" status_is 1
check "  naming the folder" err_has "Nothing was written: the firmware folder /does-not-exist does not exist."
run --init --boot-address 127.0.0.2 --dir "$work/bad"
check "INIT refuses an empty MCU image too" status_is 1
check "nothing was sent for any of them" nothing_sent

check "simulator starts" start_sim --amp "1:name=Rack 3,firmware=22,upload-firmware=24"
run --host-address=127.0.0.1 --dir="$work/fw" --name="Line 7" --lock=abcde
check "a full WRITE exits 0" status_is 0
check "it names the firmware folder" err_has "Firmware folder: $work/fw"
check "it says so" err_has "Success. Your Amplifier has been updated"
check "and ends with the summary" last_line_is \
  "Summary: succeeded: Memories, Factory Parameters, DSP, MCU; failed: none; not reached: none"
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
check "the transfer's error is printed once" once "Error:#2:Flash write error"
check "the summary names what succeeded and what failed" last_line_is \
  "Summary: succeeded: Factory Parameters; failed: MCU; not reached: none"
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
check "nothing reached" last_line_is \
  "Summary: succeeded: none; failed: none; not reached: Memories, Factory Parameters, DSP, MCU"

# Started outside a folder of firmware files, an installed ampctl takes the installed ones.
mkdir -p "$work/prefix/bin" "$work/prefix/share/ampflash/firmware" "$work/elsewhere"
cp "$AMPCTL" "$work/prefix/bin/ampctl"
cp "$work/fw/dsp240.bin" "$work/prefix/share/ampflash/firmware/"
check "simulator restarts" start_sim
(cd "$work/elsewhere" && "$work/prefix/bin/ampctl" upgrade --host-address 127.0.0.1 \
  --sections dsp >"$work/out" 2>"$work/err"; echo $? >"$work/rc")
check "the installed firmware folder is used" status_is 0
check "  and named" err_has "Firmware folder: $work/prefix/share/ampflash/firmware"
check "state dumped" dump
check "  its DSP image written" json_has '"flashPages": 512'

# Another program holding the host ports would receive the replies.
if command -v python3 >/dev/null; then
  python3 -c 'import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("0.0.0.0", 30305))
print("bound", flush=True); time.sleep(30)' >"$work/holder.out" &
  holder=$!
  wait_line "$work/holder.out" bound
  run --host-address 127.0.0.1 --dir "$work/fw" --sections factory
  kill "$holder"; wait "$holder" 2>/dev/null
  check "ports held by another program exit 3" status_is 3
  check "  saying so" err_says "Another program holds the amplifier ports (UDP 1110, 30305 and 30306)"
  check "  not that no amplifier was found" sh -c "! grep -q 'Amplifier not Found' '$work/err'"
fi

# An amplifier that stops answering in the middle of a run: the summary still ends it.
check "simulator restarts" start_sim
"$AMPCTL" upgrade --host-address 127.0.0.1 --dir "$work/fw" --sections dsp,mcu \
  >"$work/out" 2>"$work/err" &
client=$!
wait_line "$work/err" "Erasing Dsp Flash" && stop_sim
wait "$client"; echo $? >"$work/rc"
check "an amplifier that dies mid-run exits 3" status_is 3
check "  says so" err_has "No response from Device."
check "  and the summary names what was not reached" sh -c \
  "tail -n 1 '$work/err' | grep -q '^Summary: succeeded: .*; not reached: MCU\$'"

check "a silent amplifier" start_sim --fault 1:silent
run --host-address 127.0.0.1 --dir "$work/fw"
check "an amplifier that does not answer exits 3" status_is 3
check "  says so and ends with the summary" last_line_is \
  "Summary: succeeded: none; failed: none; not reached: Memories, Factory Parameters, DSP, MCU"

[ "$failures" -eq 0 ]
