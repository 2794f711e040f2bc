#!/bin/sh
# Starts or stops the Wine server that all tests of one run share, for the
# prefix named by WINEPREFIX.
#   start NETWORK: stops a server left from an earlier run of this prefix,
#          waits until it has gone, starts one that stays up until it is told
#          to stop, and creates or updates the prefix with it. As root it
#          runs the server in a network namespace of its own, which it keeps
#          in the file NETWORK, where the tests join it: the server creates
#          the sockets of every program it runs. Otherwise there is no such
#          file and the server uses the host's network.
#   stop NETWORK: stops that server, waits until it has gone, and lets the
#          namespace go.
# The server and the services that Wine starts outlive this script, so they
# must not hold its output open: CTest would wait for them to close it. What
# they write goes to a log in the prefix, shown when the start fails.
# Wine runs with a fixed address-space layout (setarch -R), as it runs the
# programs: the toolchain file says why.
set -eu
network=${2-}

# Runs a command in the server's network namespace, if it has one.
in_network() {
  if [ -e "$network" ]; then
    nsenter --net="$network" "$@"
  else
    "$@"
  fi
}

release_network() {
  if [ -e "$network" ]; then
    umount "$network" 2>/dev/null || true
    rm -f "$network"
  fi
}

case "${1-}" in
start)
  [ -n "$network" ] || { echo "usage: wine_server.sh start NETWORK" >&2; exit 2; }
  mkdir -p "$WINEPREFIX"
  log="$WINEPREFIX/server-start.log"
  wineserver -k 2>/dev/null || true
  wineserver -w
  release_network
  if [ "$(id -u)" = 0 ]; then
    : >"$network"
    unshare --net="$network" true || rm -f "$network"
  fi
  if ! { in_network wineserver -p && in_network setarch -R wine wineboot --init; } </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  ;;
stop)
  wineserver -k
  wineserver -w
  release_network
  ;;
*)
  echo "usage: wine_server.sh start|stop NETWORK" >&2
  exit 2
  ;;
esac
