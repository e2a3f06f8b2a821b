#!/bin/sh
# A full WRITE (memories, factory parameters, DSP, MCU) by `ampctl upgrade` against one
# simulated amplifier, unscaled, in its own network namespace, compared with its floor: the
# 2 s listening window plus every pause the procedure mandates. The round trips on loopback
# (about 600 exchanges of well under a millisecond) are left out of the floor, so the ratio
# slightly overstates the overhead.
#
# usage: bench/updater/run.sh [AMPCTL [AMPSIM]]   (root: network namespace)
set -eu
cd "$(dirname "$0")/../.."
AMPCTL=$(realpath "${1:-build/tools/ampctl/ampctl}")
AMPSIM=$(realpath "${2:-build/tools/ampsim/ampsim}")
[ "$(id -u)" -eq 0 ] || { echo "needs root (network namespace)" >&2; exit 1; }

# Pauses in milliseconds: the listening window; the sequence's own (200 + 1000 + 200, and 7000
# after the MCU); memories (68 x 100, then 200); factory (100 + 100); DSP (100, 1000 + 1000
# after the erases, 500, 512 x 10 between pages, 200 + 200); MCU (1000 + 1000 after the two
# resets, 7000 while it starts).
FLOOR_MS=$((2000 + 8400 + 6800 + 200 + 200 + 100 + 2000 + 500 + 5120 + 400 + 2000 + 7000))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 65536 /dev/urandom >"$work/init.lbr"
head -c 131072 /dev/urandom >"$work/dsp240.bin"
head -c 200000 /dev/urandom >"$work/mcu240.hex"

unshare -n sh -c '
  ip link set lo up
  "$1" --amps 1 --announce-interval 100 >"$3/sim.out" &
  sim=$!
  for _ in $(seq 100); do grep -q ^ready "$3/sim.out" && break; sleep 0.05; done
  start=$(date +%s%N)
  "$2" upgrade --host-address 127.0.0.1 --dir "$3" 2>"$3/err"
  rc=$?
  end=$(date +%s%N)
  kill $sim
  echo "$rc $(( (end - start) / 1000000 ))" >"$3/result"
' bench "$AMPSIM" "$AMPCTL" "$work"

read -r rc elapsed <"$work/result"
[ "$rc" -eq 0 ] || { echo "ampctl upgrade failed ($rc):" >&2; cat "$work/err" >&2; exit 1; }
echo "full WRITE: ${elapsed} ms; floor ${FLOOR_MS} ms; ratio $(awk -v e="$elapsed" -v f="$FLOOR_MS" 'BEGIN { printf "%.3f", e / f }')"
