#!/bin/sh
# A full WRITE by `ampctl upgrade` against the simulator, unscaled, compared with a reference
# listing taken from the simulator's record: the same datagrams (port, size and a checksum of
# the bytes) in the same order, and no gap between two of them shorter than the shortest one
# the reference runs showed (less 10 % and 1.5 ms, for the clocks of two processes). The
# firmware files are generated from fixed seeds, so every run sends the same bytes.
#
# usage: upgrade-conformance.sh AMPCTL AMPSIM REFERENCE            (compare)
#        upgrade-conformance.sh AMPCTL AMPSIM REFERENCE --capture N (write REFERENCE from N runs)
# Binds the fixed ports: run it in its own network namespace.
set -u
AMPCTL=$1
AMPSIM=$2
REFERENCE=$3
unset AMP_TIME_SCALE

work=$(mktemp -d)
sim=""
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$work"' EXIT

bytes() { # count, seed: the same bytes on every run (none of them zero)
  LC_ALL=C awk -v n="$1" -v x="$2" 'BEGIN {
    for (i = 0; i < n; i++) { x = (x * 16807) % 2147483647; printf "%c", 1 + int(x / 256) % 255 }
  }'
}
mkdir "$work/fw"
bytes 65536 11 >"$work/fw/init.lbr"
bytes 131072 22 >"$work/fw/dsp240.bin"
bytes 20000 33 >"$work/fw/mcu240.hex"

# One line per datagram the amplifier received: its port (the transfer's own port, chosen
# anew on every run, as "transfer"), size, a checksum of its bytes and the milliseconds since
# the one before it.
listing() { # record file
  LC_ALL=C awk '
    BEGIN { for (i = 0; i < 16; i++) v[substr("0123456789abcdef", i + 1, 1)] = i }
    {
      hex = tolower($7); sum = 0
      for (i = 1; i <= length(hex); i++) sum = (sum * 31 + v[substr(hex, i, 1)] + 1) % 1000000007
      gap = NR == 1 ? 0 : ($1 - last) * 1000
      last = $1
      port = $4 == 2861 || $4 == 2862 || $4 == 69 ? $4 : "transfer"
      printf "%s %s %d %.1f\n", port, $6, sum, gap
    }' "$1"
}

once() { # record file: one full WRITE
  : >"$work/sim.out"
  "$AMPSIM" --amps 1 --announce-interval 100 --record "$1" >"$work/sim.out" &
  sim=$!
  for _ in $(seq 200); do grep -q ^ready "$work/sim.out" && break; sleep 0.05; done
  "$AMPCTL" upgrade --host-address 127.0.0.1 --dir "$work/fw" 2>"$work/err"
  rc=$?
  kill "$sim" && wait "$sim" 2>/dev/null
  sim=""
  [ "$rc" -eq 0 ] || { echo "ampctl upgrade failed ($rc):" >&2; cat "$work/err" >&2; exit 1; }
}

if [ "${4:-}" = "--capture" ]; then
  runs=${5:-3}
  for n in $(seq "$runs"); do
    once "$work/rx$n.log"
    listing "$work/rx$n.log" >"$work/l$n"
  done
  # The frames must agree between the runs; the gap kept is the shortest seen.
  cut -d' ' -f1-3 "$work/l1" >"$work/f1"
  for n in $(seq "$runs"); do
    cut -d' ' -f1-3 "$work/l$n" >"$work/f$n"
    cmp -s "$work/f1" "$work/f$n" || {
      echo "run $n sent other frames than run 1:" >&2
      diff "$work/f1" "$work/f$n" | head -20 >&2
      exit 1
    }
  done
  paste -d' ' "$work"/l* | awk -v runs="$runs" '{
      gap = $4
      for (r = 1; r < runs; r++) if ($(4 * r + 4) < gap) gap = $(4 * r + 4)
      printf "%s %s %s %.1f\n", $1, $2, $3, gap
    }' >"$REFERENCE"
  echo "reference: $(wc -l <"$REFERENCE") datagrams"
  exit 0
fi

once "$work/rx.log"
listing "$work/rx.log" >"$work/now"
cut -d' ' -f1-3 "$REFERENCE" >"$work/want"
cut -d' ' -f1-3 "$work/now" >"$work/got"
if ! cmp -s "$work/want" "$work/got"; then
  echo "FAIL: the datagrams differ from the reference (port size checksum):" >&2
  diff "$work/want" "$work/got" | head -20 >&2
  exit 1
fi
paste -d' ' "$REFERENCE" "$work/now" | awk '
  { want = $4; got = $8
    if (got < want * 0.9 - 1.5) { printf "FAIL: datagram %d came %.1f ms after the one before it, not %.1f\n", NR, got, want; bad++ }
    total_want += want; total_got += got }
  END { printf "%d datagrams; span %.0f ms (reference %.0f ms)\n", NR, total_got, total_want; exit bad > 0 }'
