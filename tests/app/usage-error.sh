#!/bin/sh
# A wrong command line ends ampdesk before any window with exit status 2 and one line on stderr
# that names the option. Usage: usage-error.sh AMPDESK
program=$1
. "$(dirname "$0")/../support/usage-error-check.sh"
check --host-address --host-address 192.168.0.300
check --host-address --host-address=10.0.0
check --start --start sideways
check --bogus --no-splash --bogus
exit $fail
