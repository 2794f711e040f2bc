#!/bin/sh
# Stands in for an emulator that was not installed when a cross build was
# configured: whatever it is asked to run, it says which packages bring the
# emulator, and fails.
#   not_installed.sh PROGRAM PACKAGE... -- COMMAND...
program=$1
shift
packages=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  packages="$packages $1"
  shift
done
echo "$program is not installed: apt-get install$packages" >&2
exit 127
