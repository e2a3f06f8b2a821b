#!/bin/sh
# make run: four simulated amplifiers on loopback and the control application talking to them.
# The Makefile has built ampdesk and ampsim before this runs. Ending ampdesk ends the simulator.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
sim="$here/build/tools/ampsim/ampsim"
desk="$here/build/src/app/ampdesk"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
    [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "Run it in a virtual display instead:  xvfb-run -a make run" >&2
    exit 1
fi
for f in "$sim" "$desk"; do
    [ -x "$f" ] || { echo "missing $f: run 'make build' first" >&2; exit 1; }
done

# Port 69 needs root; elsewhere the simulated boot loaders listen on a free high port.
boot=""
[ "$(id -u)" -eq 0 ] || boot="--boot-port 6969"

fifo=$(mktemp -u "${TMPDIR:-/tmp}/ampsim.XXXXXX")
mkfifo "$fifo"
# shellcheck disable=SC2086
# Firmware 2.2 is what ampdesk expects, so the boxes show it in white.
"$sim" --amps 4 --models 7,6,5,7 --first-address 127.0.0.2 --announce-to 127.0.0.1:1110 \
    --amp all:firmware=22 $boot >"$fifo" &
simpid=$!
cleanup() {
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
    rm -f "$fifo"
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

# Under xvfb-run (its Xauthority file) or Qt's offscreen platform nobody sees the start question,
# so ampdesk skips the splash and scans at once.
case "${XAUTHORITY:-}" in */xvfb-run.*) unseen=1 ;; *) unseen="" ;; esac
[ "${QT_QPA_PLATFORM:-}" = offscreen ] && unseen=1
if [ -n "$unseen" ]; then
    echo "No visible display: ampdesk starts scanning on its own (--start new --no-splash)." >&2
    set -- --start new --no-splash "$@"
fi

"$desk" --host-address 127.0.0.1 "$@"
