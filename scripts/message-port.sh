# Whether a socket holds UDP port 8007, the port every program uses, as the
# kernel's tables of UDP sockets tell it, and the wait that the scripts'
# waits share. Sourced (by bash) by sessions.sh, demo-picture.sh and
# bench/run.sh, which wait on the port before they talk to a receiver or
# start the next one; by demo.sh, which checks that it is free before it
# starts one; and by check.sh, which looks at it before it runs those of
# them it runs on a host without network namespaces.
#
# /proc/net/udp (IPv4) and /proc/net/udp6 (IPv6) list one socket a row after
# a heading row; a row's second field is the socket's local address,
# HEXADDRESS:HEXPORT, with the port in four upper-case hex digits:
# 0100007F:1F47 is 127.0.0.1 port 8007, 00000000:1F47 any IPv4 address, and
# 32 zeros before :1F47 any IPv6 address. Only that field's port is compared,
# so a socket bound to any local address counts, and a socket that sends to
# port 8007 from a port of its own (port 8007 in its remote address, the
# third field) does not. The tables list the sockets of the network
# namespace the caller runs in.

message_port=8007
message_port_hex=$(printf '%04X' "$message_port")

# Sets message_port_tables to those of the two tables that can be read. A
# system without IPv6 has no /proc/net/udp6; its IPv4 table is then enough.
find_message_port_tables() {
  local table
  message_port_tables=()
  for table in /proc/net/udp /proc/net/udp6; do
    if [ -r "$table" ]; then
      message_port_tables+=("$table")
    fi
  done
}

# message_port_readable: succeeds when at least one table can be read;
# otherwise says on standard error that nobody can tell whether the port is
# free, and fails.
message_port_readable() {
  find_message_port_tables
  if [ ${#message_port_tables[@]} -eq 0 ]; then
    echo "Cannot tell whether UDP port $message_port is free: /proc/net/udp is not readable." >&2
    return 1
  fi
}

# message_port_held: succeeds when any socket holds port 8007 as its local
# port; fails when none does, and when no table can be read (check that
# with message_port_readable where it matters).
message_port_held() {
  find_message_port_tables
  [ ${#message_port_tables[@]} -gt 0 ] || return 1
  awk -v port=":$message_port_hex" \
    'FNR > 1 && substr($2, length($2) - 4) == port { held = 1 } END { exit !held }' \
    "${message_port_tables[@]}"
}

# wait_for WHAT COMMAND [ARGUMENT...]: runs the command every 10 ms until it
# succeeds, for up to 5 seconds; when it never does, says "timed out waiting
# for WHAT" on standard error and fails. The limit is kept by the clock
# (microseconds since the epoch, from bash's EPOCHREALTIME without its
# decimal point), not by a count of tries, so a loaded machine does not
# stretch it. The scripts that source this file wait with it for a pane's
# text and for the port; their other waits (demo-picture.sh's for its
# recording, the benchmark's harness and hyperfine runs) have bounds of
# their own where they stand.
wait_for() {
  local what=$1 deadline
  shift
  deadline=$(( ${EPOCHREALTIME//[!0-9]/} + 5000000 ))
  until "$@"; do
    if [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ]; then
      echo "timed out waiting for $what" >&2
      return 1
    fi
    sleep 0.01
  done
}

# message_port_is held|free: whether a socket holds port 8007, or none does.
message_port_is() {
  if message_port_held; then [ "$1" = held ]; else [ "$1" = free ]; fi
}

# await_message_port held|free WHAT: waits until a socket holds port 8007
# (held) or none does (free), as wait_for waits; when it does not come to
# pass, ends the script with status 1. Ends it at once when no table can be
# read, since the wait could then only run out.
await_message_port() {
  message_port_readable || exit 1
  wait_for "$2" message_port_is "$1" || exit 1
}
