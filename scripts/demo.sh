#!/usr/bin/env bash
# Builds the programs and opens a receiver and its sender side by side in
# tmux: type a line on the right and it shows on the left.
#   scripts/demo.sh          the text pair, textcatch and textdrop
#   scripts/demo.sh record   the record pair, cardcatch and carddrop
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${DEMO_PACKAGES[@]}"

case "${1:-text}" in
  text) receiver=build/release/text/textcatch sender=build/release/text/textdrop ;;
  record) receiver=build/release/record/cardcatch sender=build/release/record/carddrop ;;
  *) echo "usage: $0 [text|record]" >&2; exit 2 ;;
esac
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "The demo opens tmux and needs a terminal." >&2
  exit 1
fi

cmake --workflow --preset release >/dev/null

# A socket on the port that makes the receiver's bind of 127.0.0.1 fail
# (message_port_blockers) would have its pane say "bind() Failed!" and
# close, and the sender's wait for a line that nobody receives; one beside
# which the receiver binds lets the demo go on. ss names the socket, and the
# program too when the caller may see it.
if blockers=$(message_port_blockers); then
  echo "UDP port $message_port on 127.0.0.1 is already taken here, so the demo's receiver could not bind it:" >&2
  sed 's/^/  /' <<<"$blockers" >&2
  echo "End the program that holds it (a receiver of these programs, or any other" >&2
  echo "program on that port), then run $0 again." >&2
  exit 1
fi

# The receiver starts first and binds the port; the sender waits for typing,
# and its pane has the keyboard. Each pane closes when its program ends.
if [ -n "${TMUX:-}" ]; then
  tmux new-window -n dropcatch "$receiver" \; split-window -h "$sender"
else
  tmux new-session -s "dropcatch-$$" -n dropcatch "$receiver" \; split-window -h "$sender"
fi
