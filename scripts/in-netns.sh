#!/bin/sh
# Runs a command in a fresh network namespace with only loopback up, so that tests which
# bind the protocol's fixed ports (and the simulator they talk to) cannot collide.
# 127.0.0.0/8 is routed to lo, so the simulator's amplifiers at 127.0.0.2... work inside.
exec unshare -n sh -c 'ip link set lo up && exec "$@"' in-netns "$@"
