# Sourced by the usage-error scripts of the window programs. `program` is the program to start;
# check WANT ARGS... starts it with ARGS and expects exit status 2 and one line on stderr that
# holds WANT (the option named). `fail` is 1 once a check failed.
fail=0
check() {
    want=$1
    shift
    err=$(QT_QPA_PLATFORM=offscreen "$program" "$@" 2>&1 >/dev/null)
    rc=$?
    lines=$(printf '%s\n' "$err" | wc -l)
    case $err in
    *"$want"*) named=yes ;;
    *) named=no ;;
    esac
    if [ "$rc" -ne 2 ] || [ "$lines" -ne 1 ] || [ "$named" != yes ]; then
        echo "FAIL: $(basename "$program") $*: exit $rc, $lines line(s): $err"
        fail=1
    fi
}
