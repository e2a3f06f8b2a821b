#!/bin/sh
# Times a whole rig's backup (identity, status, name and 64 memories per amplifier) against
# N = 1, 8 and 32 simulated amplifiers, all at once and one after the other, each N in a
# private network namespace with its own ampsim, and verify's comparison.
#   bench/rig/run.sh [BUILD_DIR]      (AMPS="1 8" picks others; NO_SERIAL=1 skips one by one)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
sim="$build/tools/ampsim/ampsim"
bench="$build/bench/rig/bench_rig"
[ -x "$sim" ] && [ -x "$bench" ] || {
    echo "build ampsim and bench_rig first (cmake --build --preset default --target ampsim bench_rig)" >&2
    exit 2
}
flags=""
[ -n "${NO_SERIAL:-}" ] && flags="--no-serial"
for n in ${AMPS:-1 8 32}; do
    "$root/scripts/in-netns.sh" sh -c '
        sim=$1; bench=$2; n=$3; flags=$4
        fifo=$(mktemp -u); mkfifo "$fifo"
        "$sim" --amps "$n" --announce-interval 0 >"$fifo" &
        pid=$!
        exec 3<"$fifo"; rm -f "$fifo"
        read -r ready <&3
        case $ready in ready*) ;; *) echo "ampsim did not start" >&2; kill $pid; exit 1 ;; esac
        "$bench" --amps "$n" $flags; rc=$?
        kill $pid; wait $pid 2>/dev/null || true
        exit $rc' run-bench "$sim" "$bench" "$n" "$flags"
done
