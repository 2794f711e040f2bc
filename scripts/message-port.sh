# The message port, the UDP port every program uses, read from the
# programs' own constants, and whether a socket holds it, as the kernel's
# tables of UDP sockets tell it, and the wait that the scripts' waits share.
# Sourced (by bash) by sessions.sh, demo-picture.sh and bench/run.sh, which
# wait on the port before they talk to a receiver or start the next one; by
# demo.sh, which checks that the demo's receiver can bind it before it
# starts one; by check.sh, which looks at it before it runs those of them
# it runs on a host without network namespaces; and by
# tests/interrupted_runs.sh, for its waits.
#
# The scripts run before anything is built, so the port comes from the
# line of frame/exchange_constants.h that defines it; without that line the
# sourcing script ends at once, saying so.
message_port_header=$(dirname "${BASH_SOURCE[0]}")/../frame/exchange_constants.h
message_port=$(sed -n 's/^inline constexpr std::uint16_t MESSAGE_PORT = \([0-9]\{1,5\}\);$/\1/p' \
  "$message_port_header" 2>/dev/null || true)
if ! [[ $message_port =~ ^[0-9]+$ ]]; then
  echo "$message_port_header has no line \"inline constexpr std::uint16_t MESSAGE_PORT = NUMBER;\": no message port to use." >&2
  exit 1
fi

# /proc/net/udp (IPv4) and /proc/net/udp6 (IPv6) list one socket a row after
# a heading row; a row's second field is the socket's local address,
# HEXADDRESS:HEXPORT, with the port in four upper-case hex digits: 0100007F
# is 127.0.0.1, 00000000 any IPv4 address, and 32 zeros any IPv6 address.
# Only that field is compared, so a socket that sends to the port from a
# port of its own (the port in its remote address, the third field) does
# not count. The tables list the sockets of the network namespace the
# caller runs in.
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

# message_port_held: succeeds when any socket holds the port as its local
# port, bound to any local address; fails when none does, and when no table
# can be read (check that with message_port_readable where it matters).
message_port_held() {
  find_message_port_tables
  [ ${#message_port_tables[@]} -gt 0 ] || return 1
  awk -v port=":$message_port_hex" \
    'FNR > 1 && substr($2, length($2) - 4) == port { held = 1 } END { exit !held }' \
    "${message_port_tables[@]}"
}

# message_port_bound: succeeds when a socket is bound to 127.0.0.1 on the
# port, as the programs' receivers bind it.
message_port_bound() {
  [ -r /proc/net/udp ] &&
    awk -v local="0100007F:$message_port_hex" 'FNR > 1 && $2 == local { bound = 1 } END { exit !bound }' /proc/net/udp
}

# message_port_blockers: prints, as ss -e shows them, the sockets on the
# port that make a receiver's bind of 127.0.0.1 fail, and succeeds when
# there is one: a socket on 127.0.0.1, on any IPv4 address, on any IPv6
# address that takes IPv4 too (v6only:0), or on 127.0.0.1 mapped into IPv6,
# whatever interface it is tied to. Beside any other (a v6-only [::], [::1],
# 127.0.0.2) the receiver binds and receives. The kernel's tables cannot tell
# a v6-only [::] from one that takes IPv4 too; ss can. It names the program
# too where the caller may see it.
message_port_blockers() {
  ss -H -u -a -n -e -p "sport = :$message_port" 2>/dev/null | awk '
    { local = $4; sub(/:[0-9]+$/, "", local); sub(/%.*/, "", local) }
    local == "127.0.0.1" || local == "0.0.0.0" || local == "[::ffff:127.0.0.1]" || local == "[::ffff:0.0.0.0]" ||
      ((local == "*" || local == "[::]") && !/ v6only:1( |$)/) { print; blocked = 1 }
    END { exit !blocked }'
}

# wait_for WHAT COMMAND [ARGUMENT...]: runs the command every 10 ms until it
# succeeds, for up to wait_seconds; when it never does, says "timed out
# after N s waiting for WHAT" on standard error and fails. The limit is kept
# by the clock (microseconds since the epoch, from bash's EPOCHREALTIME
# without its decimal point), not by a count of tries, so a loaded machine
# does not stretch it. The scripts that source this file wait with it for a
# pane's text, for demo-picture.sh's recording and for the port; the
# benchmark's other waits (its harness and its hyperfine runs) have bounds
# of their own where they stand.
wait_seconds=5
wait_for() {
  local what=$1 deadline
  shift
  deadline=$(( ${EPOCHREALTIME//[!0-9]/} + wait_seconds * 1000000 ))
  until "$@"; do
    if [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ]; then
      echo "timed out after $wait_seconds s waiting for $what" >&2
      return 1
    fi
    sleep 0.01
  done
}

# message_port_is free|bound: whether no socket holds the port, or a
# receiver's socket is bound to 127.0.0.1 on it.
message_port_is() {
  if [ "$1" = bound ]; then message_port_bound; else ! message_port_held; fi
}

# await_message_port free|bound WHAT: waits until no socket holds the port
# (free) or one is bound to 127.0.0.1 on it (bound), as wait_for waits;
# when it does not come to pass, ends the script with status 1. Ends it at
# once when no table can be read, since the wait could then only run out.
await_message_port() {
  message_port_readable || exit 1
  wait_for "$2" message_port_is "$1" || exit 1
}
