#!/bin/sh
# Times a group memory recall and a group mute on N = 1, 8 and 32 simulated amplifiers, each
# run in a private network namespace with its own ampsim, against the floor of their pacing and
# against the same actions one amplifier after another.
#   bench/ops/run.sh [BUILD_DIR] [ROUNDS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
sim="$build/tools/ampsim/ampsim"
bench="$build/bench/ops/bench_ops"
[ -x "$sim" ] && [ -x "$bench" ] || {
    echo "build ampsim and bench_ops first (cmake --build --preset default --target ampsim bench_ops)" >&2
    exit 2
}
for n in ${AMPS:-1 8 32}; do
    "$root/scripts/in-netns.sh" sh -c '
        sim=$1; bench=$2; n=$3; rounds=$4
        fifo=$(mktemp -u); mkfifo "$fifo"
        "$sim" --amps "$n" --announce-interval 0 >"$fifo" &
        pid=$!
        exec 3<"$fifo"; rm -f "$fifo"
        read -r ready <&3
        case $ready in ready*) ;; *) echo "ampsim did not start" >&2; kill $pid; exit 1 ;; esac
        "$bench" --amps "$n" --rounds "$rounds"; rc=$?
        kill $pid; wait $pid 2>/dev/null || true
        exit $rc' run-bench "$sim" "$bench" "$n" "$rounds"
done
