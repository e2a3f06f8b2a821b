#!/bin/bash
# Upload speed of `ampctl tftp-put` beside tftp-hpa's client and curl, all writing the same
# 1 MiB and 8 MiB files to one tftpd-hpa on loopback. Each upload is timed from the client's
# start to its exit and checked byte for byte afterwards.
#
# Every client runs both pinned (server and client on CPU 0, the figure the ratio is taken
# from: on a small machine the unpinned figures swing with where the scheduler puts the two
# processes) and unpinned. The runs interleave clients and placements, so drift over the run
# touches all of them alike.
#
# usage: bench/tftp/run.sh [AMPCTL]    (default: build/tools/ampctl/ampctl)
# environment: RUNS (timed uploads per client, size and placement; default 9), PORT, CPU
set -euo pipefail
cd "$(dirname "$0")/../.."
AMPCTL=$(realpath "${1:-build/tools/ampctl/ampctl}")
RUNS=${RUNS:-9}
CPU=${CPU:-0}
TFTPD=/usr/sbin/in.tftpd

for tool in "$AMPCTL" "$TFTPD" /usr/bin/tftp /usr/bin/curl /usr/bin/taskset; do
  [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done
[ "$(id -u)" -eq 0 ] || { echo "tftpd-hpa needs root to change its root folder" >&2; exit 1; }

port_free() { [ -z "$(ss -Hunl "sport = :$1")" ]; }
PORT=${PORT:-$((20000 + $$ % 20000))}
while ! port_free "$PORT"; do PORT=$((PORT + 1)); done

work=$(mktemp -d)
mkdir "$work/srv"
chmod 777 "$work/srv"
# In its own session and process group: the children it forks per transfer die with it.
setsid "$TFTPD" -L -a "127.0.0.1:$PORT" -c -s "$work/srv" &
server=$!
disown "$server"
trap 'kill -KILL -$server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  port_free "$PORT" || break
  sleep 0.05
done
port_free "$PORT" && { echo "tftpd-hpa did not start" >&2; exit 1; }

head -c $((1 << 20)) /dev/urandom >"$work/1MiB"
head -c $((8 << 20)) /dev/urandom >"$work/8MiB"

CLIENTS=(ampctl tftp-hpa curl)
upload() { # client file remote-name
  case $1 in
    ampctl) "$AMPCTL" tftp-put "$2" 127.0.0.1 --port "$PORT" --name "$3" >/dev/null ;;
    tftp-hpa) tftp -m binary 127.0.0.1 "$PORT" -c put "$2" "$3" >/dev/null ;;
    curl) curl -sS -T "$2" "tftp://127.0.0.1:$PORT/$3" >/dev/null ;;
  esac
}
# Pinned: the server (with the transfer children it will fork) and this shell (with the clients
# it will start) on one CPU. Unpinned: both free to use every CPU.
place() { # pinned|unpinned
  local cpus="0-$(($(nproc) - 1))"
  [ "$1" = pinned ] && cpus=$CPU
  taskset -a -p -c "$cpus" "$server" >/dev/null
  taskset -p -c "$cpus" $$ >/dev/null
}
# Times one upload in microseconds and checks what arrived.
timed() { # client size
  local name="$1-$2.bin" t0 t1
  t0=${EPOCHREALTIME/./}
  upload "$1" "$work/$2" "$name"
  t1=${EPOCHREALTIME/./}
  cmp -s "$work/$2" "$work/srv/$name" || { echo "$1: $2 did not arrive intact" >&2; exit 1; }
  rm -f "$work/srv/$name"
  echo $((t1 - t0))
}

declare -A samples
for size in 1MiB 8MiB; do
  for client in "${CLIENTS[@]}"; do timed "$client" "$size" >/dev/null; done # warm-up
done
for ((run = 0; run < RUNS; run++)); do
  for size in 1MiB 8MiB; do
    for placement in pinned unpinned; do
      place "$placement"
      # Rotate the order so no client always goes first after a placement change.
      for ((i = 0; i < ${#CLIENTS[@]}; i++)); do
        client=${CLIENTS[(i + run) % ${#CLIENTS[@]}]}
        t=$(timed "$client" "$size") || exit 1
        samples[$placement,$client,$size]+="$t "
      done
    done
  done
done

median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "TFTP upload to tftpd-hpa on loopback, median of $RUNS (ms)"
printf "%-6s %-9s %10s %10s\n" size client pinned unpinned
declare -A med
for size in 1MiB 8MiB; do
  for client in "${CLIENTS[@]}"; do
    for placement in pinned unpinned; do
      med[$placement,$client,$size]=$(echo "${samples[$placement,$client,$size]}" | median)
    done
    printf "%-6s %-9s %10s %10s\n" "$size" "$client" \
      "$(ms "${med[pinned,$client,$size]}")" "$(ms "${med[unpinned,$client,$size]}")"
  done
done
echo
echo "ampctl / fastest other client (<= 1.00 is the goal; pinned is the figure that counts)"
printf "%-6s %10s %10s\n" size pinned unpinned
for size in 1MiB 8MiB; do
  line=$(printf "%-6s" "$size")
  for placement in pinned unpinned; do
    best=${med[$placement,tftp-hpa,$size]}
    ((med[$placement,curl,$size] < best)) && best=${med[$placement,curl,$size]}
    line+=$(printf " %10s" "$(ratio "${med[$placement,ampctl,$size]}" "$best")")
  done
  echo "$line"
done
