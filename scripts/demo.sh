#!/usr/bin/env bash
# Builds the programs and opens a receiver and its sender side by side in
# tmux: type a line on the right and it shows on the left.
#   scripts/demo.sh          the text pair, textcatch and textdrop
#   scripts/demo.sh record   the record pair, cardcatch and carddrop
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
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

# The receiver starts first and binds port 8007; the sender waits for typing,
# and its pane has the keyboard. Each pane closes when its program ends.
if [ -n "${TMUX:-}" ]; then
  tmux new-window -n dropcatch "$receiver" \; split-window -h "$sender"
else
  tmux new-session -s "dropcatch-$$" -n dropcatch "$receiver" \; split-window -h "$sender"
fi
