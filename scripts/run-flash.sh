#!/bin/sh
# make run-flash: one simulated amplifier on loopback and the updater talking to it.
# The Makefile has built ampflash and ampsim before this runs. Ending ampflash ends the simulator.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim="$here/build/tools/ampsim/ampsim"
flash="$here/build/src/updater/ampflash"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run it in a virtual display instead:  xvfb-run -a make run-flash" >&2
    exit 1
fi
for f in "$sim" "$flash"; do
    [ -x "$f" ] || { echo "missing $f: run 'make run-flash' to build it" >&2; exit 1; }
done

# Port 69 needs root; elsewhere the simulated boot loader listens on a free high port.
boot=""
[ "$(id -u)" -eq 0 ] || boot="--boot-port 6969"

# ampflash reads its firmware files from the folder it starts in: a scratch folder with
# made-up images, so WRITE runs end to end against the simulator.
fw=$(mktemp -d "${TMPDIR:-/tmp}/ampflash.XXXXXX")
head -c 65536 /dev/urandom >"$fw/init.lbr"
head -c 4096 /dev/urandom >"$fw/dsp240.bin"
head -c 20000 /dev/urandom >"$fw/mcu240.hex"

fifo=$(mktemp -u "${TMPDIR:-/tmp}/ampsim.XXXXXX")
mkfifo "$fifo"
# shellcheck disable=SC2086
"$sim" --amps 1 --models 7 --first-address 127.0.0.2 --announce-to 127.0.0.1:1110 $boot \
    >"$fifo" &
simpid=$!
cleanup() {
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
    rm -f "$fifo"
    rm -rf "$fw"
}
trap cleanup EXIT INT TERM

# Wait for the simulator's "ready" line, then keep draining its output.
exec 3<"$fifo"
ready=""
while IFS= read -r line <&3; do
    case "$line" in
    ready*) ready=$line; break ;;
    esac
done
[ -n "$ready" ] || { echo "ampsim did not start" >&2; exit 1; }
echo "ampsim: $ready" >&2
cat <&3 >/dev/null &

# shellcheck disable=SC2086
(cd "$fw" && "$flash" "$@" --host-address 127.0.0.1 $boot)
