#!/usr/bin/env bash
# Runs each pair once in two tmux terminals, types into the sender as a
# person would, and prints both screens: the sessions shown in the README.
# The text pair is typed the README's line, the record pair the entries of
# the sample record (tests/models/sample_entries.txt, which the tests hold
# against their model), each once the sender shows its prompt for it.
#   scripts/sessions.sh          prints the four sessions
#   scripts/sessions.sh check    holds each session that README.md shows
#                                against this run's, and ends with status 1,
#                                showing how they differ, where one does not
#                                match (scripts/check.sh runs it so)
# It binds the programs' UDP port: run it in a network namespace of its own,
# unshare -n sh -c 'ip link set lo up && scripts/sessions.sh'.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  '') check="" ;;
  check) check=yes ;;
  *) echo "usage: scripts/sessions.sh [check]" >&2; exit 2 ;;
esac
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${DEMO_PACKAGES[@]}"
cmake --workflow --preset release >/dev/null

# Each pair gets a tmux server of its own, whose socket file is removed once
# the server has ended: tmux leaves it behind. The server runs as a job of
# this script (-D: not a daemon), so that the exit trap ends it by its
# process whenever the script ends: a daemon that a client is still
# starting would miss a kill-server. A script that is killed runs no trap,
# so the server also gets SIGTERM when the script dies (setpriv). No client
# starts a server (-N). Each
# session's screens are kept in a folder of the run, a file for each
# program.
server="" server_pid="" sessions=""
socket_() { echo "${TMPDIR:-/tmp}/$server.tmux"; }
tmux_() { tmux -N -S "$(socket_)" -f /dev/null "$@"; }
server_up() { tmux_ start-server 2>/dev/null; }
server_ended() { ! kill -0 "$server_pid" 2>/dev/null; }
start_server() {
  setpriv --pdeathsig TERM tmux -D -S "$(socket_)" -f /dev/null </dev/null >/dev/null 2>&1 &
  server_pid=$!
  wait_for "the tmux server on $(socket_)" server_up || exit 1
}
# Ends the server, which hangs up its sessions' programs, and waits for it.
end_server() {
  kill -s TERM "$server_pid" 2>/dev/null || true
  wait_for "the end of the tmux server on $(socket_)" server_ended || true
  wait "$server_pid" 2>/dev/null || true
  rm -f "$(socket_)"
  server_pid=""
}
trap '[ -z "$server_pid" ] || end_server; [ -z "$sessions" ] || rm -rf "$sessions"' EXIT
sessions=$(mktemp -d)

# Whether a pane's screen holds the text.
pane_shows() { tmux_ capture-pane -p -t "$1" | grep -qF -- "$2"; }

# Waits until a pane's screen holds the text.
await() { wait_for "'$2' in $1" pane_shows "$1" "$2" || exit 1; }

# The row of the sender's cursor, counted from the top of its history.
cursor_row() {
  local history y
  read -r history y < <(tmux_ display-message -p -t sender '#{history_size} #{cursor_y}')
  echo $(( history + y ))
}

# Whether the sender shows a prompt on a row below ROW: its cursor stands
# after text there. Every line before a prompt is written whole, its line
# end with it, and an entry typed ends with Enter, so the cursor stands
# after text only once the next prompt shows.
prompt_below() {
  local x
  x=$(tmux_ display-message -p -t sender '#{cursor_x}')
  [ "$x" -gt 0 ] && [ "$(cursor_row)" -gt "$1" ]
}

# screen SESSION: the pane as it shows, without the empty lines below it.
screen() { tmux_ capture-pane -p -t "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# pair RECEIVER SENDER ENTRIES: runs the pair and types each line of the
# file ENTRIES into the sender once it prompts for it; keeps each screen,
# headed by the command line, in the folder of the sessions.
pair() {
  local receiver=$1 sender=$2 entries=$3 entry row=-1
  server="dropcatch-sessions-$$-${receiver##*/}"
  start_server
  tmux_ new-session -d -s receiver -x 80 -y 24 "build/release/$receiver" \; \
        new-session -d -s sender -x 80 -y 24 "build/release/$sender"
  await receiver "Waiting for message"
  await_message_port bound "the receiver to bind UDP port $message_port on 127.0.0.1"
  while IFS= read -r entry; do
    wait_for "the prompt for '$entry' in sender" prompt_below "$row" || exit 1
    row=$(cursor_row)
    tmux_ send-keys -t sender -l "$entry" \; send-keys -t sender Enter
  done < "$entries"
  await receiver "(press a key to continue)"
  await sender "(press a key to continue)"
  { printf '$ %s\n' "${receiver##*/}"; screen receiver; } > "$sessions/${receiver##*/}"
  { printf '$ %s\n' "${sender##*/}"; screen sender; } > "$sessions/${sender##*/}"
  end_server
  server=""
}

printf 'hello from the other console\n' > "$sessions/line"
pair text/textcatch text/textdrop "$sessions/line"
pair record/cardcatch record/carddrop tests/models/sample_entries.txt

if [ -z "$check" ]; then
  for program in textcatch textdrop cardcatch carddrop; do
    cat "$sessions/$program"; echo
  done
  exit 0
fi

# The README's sessions: each block of it whose first line is "$ " and a
# program's name, into the folder's readme/PROGRAM.
mkdir "$sessions/readme"
awk -v folder="$sessions/readme" '
  /^```/ { if (inside && file != "") close(file); inside = !inside; first = inside; file = ""; next }
  inside && first { first = 0; if ($0 ~ /^\$ (textdrop|textcatch|carddrop|cardcatch)$/) file = folder "/" substr($0, 3) }
  inside && file != "" { print > file }
' README.md
shown=$(ls "$sessions/readme")
if [ -z "$shown" ]; then
  echo "README.md shows no session: no block begins with \"\$ \" and a program's name" >&2
  exit 1
fi
differing=0
for program in $shown; do
  if diff -u --label "README.md, $program" --label "this run, $program" \
       "$sessions/readme/$program" "$sessions/$program"; then
    echo "$program: README.md's session is this run's"
  else
    differing=$((differing + 1))
  fi
done
if [ "$differing" -gt 0 ]; then
  echo "$differing of README.md's sessions differ from this run's: copy this run's screens (scripts/sessions.sh) into README.md" >&2
  exit 1
fi
