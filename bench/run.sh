#!/usr/bin/env bash
# The benchmark: builds the release programs and the floor, runs the send
# path of textdrop and carddrop and the receive path of textcatch and
# cardcatch once each under every measure, does the same with the floor and
# with nc -u and socat where they are installed, and prints the table. Ends
# with status 1 when a target does not hold.
#   bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages cmake ninja-build g++ valgrind strace time
cmake --workflow --preset release >/dev/null
mkdir -p build/bench
gcc -O2 -static -Wall -Wextra -Werror -o build/bench/floor bench/floor.c
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bin=build/release
record_image() { printf 'Ann\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x2a\0\0\0%s' "$(printf '1 Main St')"; head -c 43 /dev/zero; }
printf 'Ann\n1 Main St\n42\nx\n' > "$work/entries"
printf 'hello\nx\n' > "$work/line"
printf 'x\n' > "$work/key"
printf 'hello' > "$work/hello"
record_image > "$work/image"

port_bound() { grep -q ':1F47 ' /proc/net/udp; }

# run KIND DATAGRAM INPUT COMMAND...: runs the command with INPUT as its
# standard input; a receiver (KIND receive) is sent DATAGRAM once it holds
# port 8007.
run() {
  local kind=$1 datagram=$2 input=$3
  shift 3
  if [ "$kind" = send ]; then
    "$@" < "$input" > /dev/null 2>> "$work/errors"
    return
  fi
  while port_bound; do sleep 0.05; done
  "$@" < "$input" > /dev/null 2>> "$work/errors" &
  local pid=$!
  for _ in $(seq 400); do port_bound && break; sleep 0.025; done
  cat "$datagram" > /dev/udp/127.0.0.1/8007
  wait "$pid"
}

# measure KIND DATAGRAM INPUT EXECUTABLE COMMAND...: prints instructions,
# system calls, peak resident memory in KiB and the executable's size.
measure() {
  local kind=$1 datagram=$2 input=$3 executable=$4
  shift 4
  run "$kind" "$datagram" "$input" valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/callgrind" "$@"
  local instructions calls memory
  instructions=$(sed -n 's/.*Collected : *//p' "$work/callgrind")
  run "$kind" "$datagram" "$input" strace -f -c -o "$work/strace" "$@"
  calls=$(awk '$NF == "total" { print $4 }' "$work/strace")
  run "$kind" "$datagram" "$input" /usr/bin/time -v -o "$work/time" "$@"
  memory=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time")
  echo "$instructions $calls $memory $(stat -L -c %s "$executable")"
}

have_nc=$(command -v nc || true)
have_socat=$(command -v socat || true)
misses=()
# glibc's start-up walks the environment, about 550 instructions a variable,
# in every program measured here alike: the figures hold for this one.
echo "environment: $(env | wc -l) variables, $(env | wc -c) bytes"
printf '%-26s %12s %8s %9s %10s %9s %8s %9s\n' path instructions syscalls "rss KiB" "exe bytes" "x floor" "x nc" "calls+"
# row NAME MEASURES [FLOOR_MEASURES [NC_MEASURES [KIND]]]: one line of the
# table, with the ratios and the targets: at most 2.5 times the floor's
# instructions and 12 system calls more than it, and for a send at most one
# fifth of nc's instructions.
row() {
  local name=$1 m=($2) f=(${3:-}) n=(${4:-}) kind=${5:-}
  local xfloor="" xnc="" extra=""
  if [ ${#f[@]} -gt 0 ]; then
    xfloor=$(awk -v a="${m[0]}" -v b="${f[0]}" 'BEGIN { printf "%.2f", a / b }')
    extra=$(( m[1] - f[1] ))
    awk -v a="${m[0]}" -v b="${f[0]}" 'BEGIN { exit !(a <= 2.5 * b) }' || misses+=("$name: over 2.5 times the floor's instructions")
    [ "$extra" -le 12 ] || misses+=("$name: more than 12 system calls over the floor")
  fi
  if [ ${#n[@]} -gt 0 ]; then
    xnc=$(awk -v a="${m[0]}" -v b="${n[0]}" 'BEGIN { printf "%.3f", a / b }')
    if [ "$kind" = send ] && ! awk -v a="${m[0]}" -v b="${n[0]}" 'BEGIN { exit !(5 * a <= b) }'; then
      misses+=("$name: over one fifth of nc's instructions")
    fi
  fi
  printf '%-26s %12s %8s %9s %10s %9s %8s %9s\n' "$name" "${m[0]}" "${m[1]}" "${m[2]}" "${m[3]}" "$xfloor" "$xnc" "$extra"
}

# path: program KIND DATAGRAM INPUT, and the input nc and socat send
scenario() {
  local program=$1 kind=$2 datagram=$3 input=$4 payload=$5
  local ours floor nc="" socat=""
  floor=$(measure "$kind" "$datagram" "$input" build/bench/floor build/bench/floor "${program##*/}")
  ours=$(measure "$kind" "$datagram" "$input" "$bin/$program" "$bin/$program")
  if [ "$kind" = send ]; then
    [ -z "$have_nc" ] || nc=$(measure send "$datagram" "$payload" "$have_nc" nc -u -q0 127.0.0.1 8007)
    [ -z "$have_socat" ] || socat=$(measure send "$datagram" "$payload" "$have_socat" socat -u STDIN UDP-SENDTO:127.0.0.1:8007)
  else
    [ -z "$have_nc" ] || nc=$(measure receive "$datagram" /dev/null "$have_nc" nc -u -l -W 1 127.0.0.1 8007)
    [ -z "$have_socat" ] || socat=$(measure receive "$datagram" /dev/null "$have_socat" socat -u UDP-RECVFROM:8007,bind=127.0.0.1 STDOUT)
  fi
  row "${program##*/} ($kind)" "$ours" "$floor" "$nc" "$kind"
  row "  floor" "$floor"
  [ -z "$nc" ] || row "  nc -u" "$nc"
  [ -z "$socat" ] || row "  socat" "$socat"
}

scenario text/textdrop send "$work/hello" "$work/line" "$work/hello"
scenario record/carddrop send "$work/image" "$work/entries" "$work/image"
scenario text/textcatch receive "$work/hello" "$work/key" ""
scenario record/cardcatch receive "$work/image" "$work/key" ""
[ -z "$have_nc" ] && echo "(nc is not installed: no nc rows, and no check against nc)"
[ -z "$have_socat" ] && echo "(socat is not installed: no socat rows)"

# How the send path grows with the line: the cost of each further byte must
# not rise with the length of the line.
echo
printf '%-26s %12s %14s\n' "textdrop line" instructions "per extra byte"
previous_length=0 previous_count=0 previous_rate=""
for length in 1 1024 16384 65507; do
  { head -c "$length" /dev/zero | tr '\0' 'L'; printf '\nx\n'; } > "$work/long"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/callgrind" "$bin/text/textdrop" < "$work/long" > /dev/null
  count=$(sed -n 's/.*Collected : *//p' "$work/callgrind")
  rate=""
  if [ "$previous_length" -gt 0 ]; then
    rate=$(awk -v a="$count" -v b="$previous_count" -v n="$length" -v m="$previous_length" 'BEGIN { printf "%.1f", (a - b) / (n - m) }')
    if [ -n "$previous_rate" ] && ! awk -v r="$rate" -v p="$previous_rate" 'BEGIN { exit !(r <= 1.25 * p + 1) }'; then
      misses+=("textdrop: the cost of a byte rises with the line, $previous_rate then $rate")
    fi
    previous_rate=$rate
  fi
  printf '%-26s %12s %14s\n' "$length bytes" "$count" "$rate"
  previous_length=$length previous_count=$count
done

if [ -s "$work/errors" ]; then
  misses+=("the measured programs wrote to standard error: $(head -c 300 "$work/errors")")
fi
echo
if [ ${#misses[@]} -gt 0 ]; then
  printf 'target missed: %s\n' "${misses[@]}"
  exit 1
fi
echo "All targets hold."
