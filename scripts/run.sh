#!/bin/sh
echo "The control application arrives with the main window; nothing to run yet." >&2
exit 1
