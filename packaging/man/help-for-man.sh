#!/bin/sh
# help2man runs this as the program: it passes the program's --help and --version through,
# with the usage lines in the form help2man takes for the SYNOPSIS ("Usage: ", one line), and
# a synopsis continued on lines of its own ("   [--more ...]") joined into one line.
# A program with commands (its help ends "PROG <command> --help shows the command's own help.")
# gets each command's own help after its own, under the heading "PROG COMMAND:", so the manual
# page documents every command's options and exit statuses as the program prints them.
prog=$1
shift
help=$(mktemp)
trap 'rm -f "$help"' EXIT
status=0
"$prog" "$@" >"$help" || status=$?
join() {
    awk '
        NR == 1 && /^usage: / { $0 = "Usage: " substr($0, 8) }
        held != "" && /^ +\[/ { sub(/^ +/, " "); held = held $0; next }
        held != "" && /^ +ampctl / && held ~ /^(Usage|   or): / {
            print held; sub(/^ +/, ""); held = "   or: " $0; next }
        held != "" || NR > 1 { print held }
        { held = $0 }
        END { print held }'
}
join <"$help"
name=$(basename "$prog")
if [ "$*" = "--help" ] && grep -q "^$name <command> --help shows" "$help"; then
    for command in $(sed -n "s/^  $name \([a-z][a-z-]*\).*/\1/p" "$help"); do
        echo
        echo "$name $command:"
        # The command's help without its usage lines, which the command list shows already.
        "$prog" "$command" --help |
            awk 'NR == 1 { next } !body && /^ +\[/ { next } !body && /^$/ { body = 1; next }
                 { body = 1; print "  " $0 }'
    done
fi
exit "$status"
