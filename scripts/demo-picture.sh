#!/usr/bin/env bash
# Records one exchange of the text pair as scripts/demo.sh shows it, textcatch
# on the left and textdrop on the right in tmux, and renders the recording as
# the animated picture docs/demo.svg of the README. Nothing is drawn by hand:
# the real release programs run, a tmux client inside `asciinema rec` shows
# them, the keys are typed into the panes as a person would type them, and
# Debian's termtosvg renders the recording.
#   scripts/demo-picture.sh         builds, records and writes docs/demo.svg
#   scripts/demo-picture.sh setup   only checks the packages and builds: the
#                                   steps that need no port
# The programs use one UDP port, so the recording runs where nothing else
# uses it, for instance in a network namespace of its own:
#   scripts/demo-picture.sh setup
#   unshare -n sh -c 'ip link set lo up && scripts/demo-picture.sh'
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/message-port.sh

case "${1:-picture}" in
  picture | setup) mode=${1:-picture} ;;
  *) echo "usage: $0 [setup]" >&2; exit 2 ;;
esac

require_packages "${DEMO_PICTURE_PACKAGES[@]}"
for tool in cmake:cmake tmux:tmux setpriv:util-linux asciinema:asciinema termtosvg:termtosvg; do
  if ! command -v "${tool%:*}" >/dev/null; then
    echo "$0 needs the command '${tool%:*}' (package ${tool#*:}), which is not on PATH." >&2
    exit 1
  fi
done

# The recording, the logs and the picture's first copy go here.
work=build/demo-picture
mkdir -p "$work"

# The release build of the two programs that scripts/demo.sh opens.
if ! { cmake --preset release && cmake --build --preset release --target textcatch textdrop; } \
    >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  echo "The release build of textcatch and textdrop failed (the end of its log is above)." >&2
  exit 1
fi
[ "$mode" = setup ] && exit 0

# A socket on the port that makes the receiver's bind of 127.0.0.1 fail
# (message_port_blockers) would keep it from binding.
if blockers=$(message_port_blockers); then
  echo "UDP port $message_port on 127.0.0.1 is already taken here; the demo's receiver could not bind it:" >&2
  sed 's/^/  /' <<<"$blockers" >&2
  echo "Run this script in a network namespace of its own:" >&2
  echo "  unshare -n sh -c 'ip link set lo up && scripts/demo-picture.sh'" >&2
  exit 1
fi

bin_dir=$PWD/build/release/text
cast=$work/exchange.cast

# A tmux server of our own, so that no setting of the user's shows, and a
# client that is not nested in the user's tmux. The server runs as a job of
# this script (-D: not a daemon), so that the exit trap ends it by its
# process however the script ends: a daemon that a client is still starting
# would miss a kill-server. No client starts a server (-N). A SIGKILL runs
# no trap, so the server also gets SIGTERM when the script dies (setpriv
# --pdeathsig). Its end hangs up the programs in its panes and the client
# in the recording; tmux leaves its socket file, which goes with it.
unset TMUX
socket="${TMPDIR:-/tmp}/dropcatch-picture-$$.tmux"
tmux_() { tmux -N -S "$socket" -f /dev/null "$@"; }
server="" recorder=""
ended() { ! kill -0 "$1" 2>/dev/null; }
# end_job PID WHAT: ends a job of this script with SIGTERM, waits for it as
# wait_for waits (SIGKILL when that runs out) and collects it.
end_job() {
  kill -s TERM "$1" 2>/dev/null || true
  wait_for "the end of $2" ended "$1" || kill -s KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
end_server() {
  end_job "$server" "the tmux server on $socket"
  server=""
  rm -f "$socket"
}
# The server first: asciinema ends with the client that the server's end
# hangs up.
finish() {
  [ -z "$server" ] || end_server
  [ -z "$recorder" ] || end_job "$recorder" asciinema
}
trap finish EXIT
setpriv --pdeathsig TERM tmux -D -S "$socket" -f /dev/null </dev/null >/dev/null 2>&1 &
server=$!
server_up() { tmux_ start-server 2>/dev/null; }
wait_for "the tmux server on $socket" server_up || exit 1

# The program that runs in a pane.
program_of() { if [ "$1" = "$receiver" ]; then echo textcatch; else echo textdrop; fi; }

# Whether a pane's screen holds the text.
pane_shows() { tmux_ capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2"; }

# Waits until a pane's screen holds the text; when it does not, shows the
# pane as it is.
await() {
  wait_for "'$2' in the pane of $(program_of "$1")" pane_shows "$1" "$2" && return 0
  echo "The pane shows:" >&2
  tmux_ capture-pane -p -t "$1" >&2 || true
  exit 1
}

# Types text into a pane one key at a time, at a person's pace.
type_keys() {
  local pane=$1 text=$2 i
  for ((i = 0; i < ${#text}; i++)); do
    tmux_ send-keys -t "$pane" -l "${text:i:1}"
    sleep 0.05
  done
}

# The window of scripts/demo.sh, 160 columns by 14 rows: the receiver on the
# left, the sender on the right with the keyboard. Each pane is named on its
# top border; the status line, with its host name and clock, is off.
columns=160 rows=14
receiver=$(tmux_ new-session -d -P -F '#{pane_id}' -s demo -x "$columns" -y "$rows" \
  -c "$bin_dir" ./textcatch)
tmux_ set-option -g status off \; set-option -g pane-border-status top \; \
  set-option -g pane-border-format ' #{pane_title} ' \; select-pane -t "$receiver" -T textcatch
sender=$(tmux_ split-window -h -P -F '#{pane_id}' -t "$receiver" -c "$bin_dir" ./textdrop)
tmux_ select-pane -t "$sender" -T textdrop

# The recording: a client of that server in a terminal of the same size. It
# ends by itself when the last pane closes, which ends the session.
TERM=xterm-256color asciinema rec --quiet --overwrite --cols "$columns" --rows "$rows" \
  --command "tmux -N -S '$socket' attach-session -t demo" "$cast" </dev/null >"$work/asciinema.log" 2>&1 &
recorder=$!
client_attached() { [ -n "$(tmux_ list-clients 2>/dev/null)" ]; }
if ! wait_for "the tmux client inside asciinema" client_attached; then
  cat "$work/asciinema.log" >&2
  echo "The tmux client inside asciinema did not start (asciinema's output is above)." >&2
  exit 1
fi

await "$receiver" "Waiting for message"
await_message_port bound "textcatch to bind UDP port $message_port on 127.0.0.1"
await "$sender" "Type a"
sleep 1.5
message="hello from the other console"
type_keys "$sender" "$message"
sleep 0.5
tmux_ send-keys -t "$sender" Enter
await "$receiver" "(press a key to continue)"
await "$sender" "(press a key to continue)"
if ! tmux_ capture-pane -p -t "$receiver" | grep -qF "Message received:   $message"; then
  echo "textcatch did not show the line; it shows:" >&2
  tmux_ capture-pane -p -t "$receiver" >&2
  exit 1
fi
sleep 3

# A letter and Enter in each pane closes it, the receiver's first (Ctrl-b and
# an arrow key would move there).
tmux_ select-pane -t "$receiver"
sleep 0.5
type_keys "$receiver" q
tmux_ send-keys -t "$receiver" Enter
sleep 1.5
type_keys "$sender" q
tmux_ send-keys -t "$sender" Enter
if ! wait_for "the programs to end after a letter and Enter in each pane" ended "$recorder"; then
  exit 1
fi
if ! wait "$recorder"; then
  recorder=""
  cat "$work/asciinema.log" >&2
  echo "asciinema failed (its output is above)." >&2
  exit 1
fi
recorder=""
# The server outlives its last session (-D): the recording is done, so it
# ends here.
end_server

# The picture ends on the window's last screen: the client's output from the
# moment it leaves (it clears the window, returns to the terminal's own screen
# and prints "[exited]") is cut. asciinema writes the escape character of
# that return as \u001b in the event's JSON text.
sed '/\\u001b\[?1049l/,$d' "$cast" >"$work/picture.cast"

# Each frame lasts as long as it did in the recording; the last screen stays
# for three seconds before the picture starts again.
if ! termtosvg render "$work/picture.cast" "$work/demo.svg" --template window_frame \
    --loop-delay 3000 >"$work/termtosvg.log" 2>&1; then
  cat "$work/termtosvg.log" >&2
  echo "termtosvg could not render the recording (its output is above)." >&2
  exit 1
fi
mkdir -p docs
mv "$work/demo.svg" docs/demo.svg
echo "docs/demo.svg: $(wc -c <docs/demo.svg) bytes"
