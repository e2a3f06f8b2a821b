#!/bin/sh
# ampctl tftp-put end to end against tftpd-hpa on loopback: usage errors, the progress and
# result lines, exit codes and the file that arrives.
# usage: ampctl-tftp-put.sh AMPCTL PORT
set -u
AMPCTL=$1
PORT=$2
if [ ! -x /usr/sbin/in.tftpd ] || [ "$(id -u)" -ne 0 ]; then
  echo "skipped: needs tftpd-hpa and root"
  exit 77
fi

work=$(mktemp -d)
mkdir "$work/srv" && chmod 777 "$work/srv"
# A background job of this shell is no group leader, so setsid runs the server in place:
# its pid leads the group that also holds the children it forks per transfer.
# tftpd-hpa looks its address up with AI_ADDRCONFIG, which finds nothing where loopback is the
# only interface (as in the test's own network namespace); there the wildcard means loopback.
listen="127.0.0.1:$PORT"
[ "$(ip -o link show | grep -vc ': lo:')" -eq 0 ] && listen=":$PORT"
setsid /usr/sbin/in.tftpd -L -a "$listen" -c -s "$work/srv" &
server=$!
trap 'kill -KILL -$server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -n "$(ss -Hunl "sport = :$PORT")" ] && break
  sleep 0.05
done

failures=0
check() { # description, then a command that must succeed
  what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
run() { # exit status and output of ampctl tftp-put ARGS
  "$AMPCTL" tftp-put "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/rc"
}
status_is() { [ "$(cat "$work/rc")" = "$1" ]; }
out_has() { tr '\r' '\n' <"$work/out" | grep -qxF "$1"; }
err_has() { grep -qxF "$1" "$work/err"; }
err_starts() { grep -q "^$1" "$work/err"; }

head -c 100000 /dev/urandom >"$work/image"

run
check "no arguments is a usage error" status_is 2
run "$work/image" 127.0.0.1 --port 70000
check "port out of range is a usage error" status_is 2
run "$work/image" localhost --port "$PORT"
check "host name instead of address is a usage error" status_is 2
run "$work/image" 127.0.0.1 --port "$PORT" --bogus
check "unknown option is a usage error" status_is 2
run "$work/image" 127.0.0.300 --port="$PORT"
check "a usage error names the argument" err_has \
  "ampctl tftp-put: HOST: 127.0.0.300 is not an IPv4 address (see ampctl tftp-put --help)"
check "  in one line" sh -c "[ \$(wc -l <'$work/err') = 1 ]"

run "$work/image" 127.0.0.1 --port "$PORT" --name image.bin
check "upload exits 0" status_is 0
check "final progress line" out_has "Packets: 197 , Bytes: 100000"
check "result line" out_has "Ok.File transfered"
check "file arrives byte for byte" cmp -s "$work/image" "$work/srv/image.bin"

run "$work/missing" 127.0.0.1 --port="$PORT" --name=x.bin
check "missing file exits 1" status_is 1
check "missing file is reported" err_has "Error:Can't open Firmware file."

# tftpd-hpa refuses the updater's empty remote name.
run "$work/image" 127.0.0.1 --port "$PORT"
check "refused request exits 1" status_is 1
check "server's refusal is reported" err_starts "Error:#"

exit $((failures > 0))
