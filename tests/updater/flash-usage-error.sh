#!/bin/sh
# A wrong command line ends ampflash before any window with exit status 2 and one line on stderr
# that names the option. Usage: flash-usage-error.sh AMPFLASH
ampflash=$1
fail=0
check() { # option text expected in the line, then the arguments
    want=$1
    shift
    err=$(QT_QPA_PLATFORM=offscreen "$ampflash" "$@" 2>&1 >/dev/null)
    rc=$?
    lines=$(printf '%s\n' "$err" | wc -l)
    case $err in
    *"$want"*) named=yes ;;
    *) named=no ;;
    esac
    if [ "$rc" -ne 2 ] || [ "$lines" -ne 1 ] || [ "$named" != yes ]; then
        echo "FAIL: ampflash $*: exit $rc, $lines line(s): $err"
        fail=1
    fi
}
check --host-address --host-address 192.168.0.300
check --boot-port --boot-port=0
check --bogus --bogus
exit $fail
