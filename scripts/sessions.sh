#!/usr/bin/env bash
# Runs each pair once in two tmux terminals, types into the sender as a
# person would, and prints both screens: the sessions shown in the README.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${DEMO_PACKAGES[@]}"
cmake --workflow --preset release >/dev/null

# Each pair gets a tmux server of its own, whose socket file is removed once
# the server has ended: tmux leaves it behind.
server=""
tmux_() { tmux -S "${TMPDIR:-/tmp}/$server.tmux" -f /dev/null "$@"; }
end_server() { tmux_ kill-server 2>/dev/null || true; rm -f "${TMPDIR:-/tmp}/$server.tmux"; }
trap '[ -z "$server" ] || end_server' EXIT

# Whether a pane's screen holds the text.
pane_shows() { tmux_ capture-pane -p -t "$1" | grep -qF -- "$2"; }

# Waits until a pane's screen holds the text.
await() { wait_for "'$2' in $1" pane_shows "$1" "$2" || exit 1; }

# screen SESSION: the pane as it shows, without the empty lines below it.
screen() { tmux_ capture-pane -p -t "$1" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }

# pair RECEIVER SENDER PROMPT ENTRY [PROMPT ENTRY ...]
pair() {
  local receiver=$1 sender=$2
  shift 2
  server="dropcatch-sessions-$$-${receiver##*/}"
  tmux_ new-session -d -s receiver -x 80 -y 24 "build/release/$receiver" \; \
        new-session -d -s sender -x 80 -y 24 "build/release/$sender"
  await receiver "Waiting for message"
  await_message_port held "a receiver on port 8007"
  while [ $# -gt 0 ]; do
    await sender "$1"
    tmux_ send-keys -t sender -l "$2" \; send-keys -t sender Enter
    shift 2
  done
  await receiver "(press a key to continue)"
  await sender "(press a key to continue)"
  printf '$ %s\n' "${receiver##*/}"; screen receiver; echo
  printf '$ %s\n' "${sender##*/}"; screen sender; echo
  end_server
  server=""
}

pair text/textcatch text/textdrop "Type a" "hello from the other console"
pair record/cardcatch record/carddrop "Customer name:" "Ann" "Customer address:" "1 Main St" "Customer age:" "42"
