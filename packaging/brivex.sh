#!/bin/sh
# Starts the connection manager in its working directory, where it keeps its
# images, sounds, manual and database files.
cd /usr/lib/brivex/OVL || exit 1
exec ./Brivex "$@"
