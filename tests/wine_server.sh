#!/bin/sh
# Starts or stops the Wine server that all tests of one run share, for the
# prefix named by WINEPREFIX.
#   start: stops a server left from an earlier run of this prefix, waits
#          until it has gone, starts one that stays up until it is told to
#          stop, and creates or updates the prefix with it.
#   stop:  stops that server and waits until it has gone.
# The server and the services that Wine starts outlive this script, so they
# must not hold its output open: CTest would wait for them to close it. What
# they write goes to a log in the prefix, shown when the start fails.
# Wine runs with a fixed address-space layout (setarch -R), as it runs the
# programs: the toolchain file says why.
set -eu
case "${1-}" in
start)
  mkdir -p "$WINEPREFIX"
  log="$WINEPREFIX/server-start.log"
  wineserver -k 2>/dev/null || true
  wineserver -w
  if ! { wineserver -p && setarch -R wine wineboot --init; } </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  ;;
stop)
  wineserver -k
  wineserver -w
  ;;
*)
  echo "usage: wine_server.sh start|stop" >&2
  exit 2
  ;;
esac
