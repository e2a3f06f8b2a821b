#!/bin/sh
# A wrong command line ends ampflash before any window with exit status 2 and one line on stderr
# that names the option. Usage: flash-usage-error.sh AMPFLASH
program=$1
. "$(dirname "$0")/../support/usage-error-check.sh"
check --host-address --host-address 192.168.0.300
check --boot-port --boot-port=0
check --bogus --bogus
exit $fail
