#!/bin/sh
# help2man runs this as the program: it passes the program's --help and --version through,
# with the usage lines in the form help2man takes for the SYNOPSIS ("Usage: ", one line).
prog=$1
shift
"$prog" "$@" | awk '
    NR == 1 && /^usage: / { line = "Usage: " substr($0, 8); next }
    line != "" && /^ +\[/ { sub(/^ +/, " "); line = line $0; next }
    line != "" && /^ +ampctl / { print line; sub(/^ +/, ""); line = "   or: " $0; next }
    line != "" { print line; line = "" }
    { print }
    END { if (line != "") print line }'
