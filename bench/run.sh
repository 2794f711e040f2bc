#!/usr/bin/env bash
# The benchmark. Builds the programs in both link modes that ship (static,
# as the release preset builds them, and dynamic, as the Debian package
# holds them), the floor in the same two modes and the harness; measures the
# send path of textdrop and carddrop and the receive path of textcatch and
# cardcatch, beside the floor and nc -u (and socat where it is installed):
# instructions, system calls, memory and size, then wall time with
# hyperfine, then the cost of each further byte of a long line, then
# textdrop reading /dev/zero. Prints the tables; ends with status 1 when a
# target does not hold.
#   bench/run.sh            BENCH_RUNS=N and BENCH_WARMUP=N set hyperfine's counts
# It binds and sends to UDP port 8007: run it in a network namespace of its
# own, unshare -n sh -c 'ip link set lo up && bench/run.sh'.
set -euo pipefail
cd "$(dirname "$0")/.."

# glibc's start-up walks the environment, some 550 instructions a variable,
# in every program measured here: every run gets the same few variables, so
# that the figures do not depend on the shell the benchmark is started from.
if [ "${BENCH_ENVIRONMENT:-}" != fixed ]; then
  exec env -i BENCH_ENVIRONMENT=fixed PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    BENCH_RUNS="${BENCH_RUNS:-200}" BENCH_WARMUP="${BENCH_WARMUP:-20}" bash "$0" "$@"
fi
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${BENCH_PACKAGES[@]}"

# Both link modes from the release preset's settings, each in its own folder.
for link in static dynamic; do
  option=$([ "$link" = static ] && echo ON || echo OFF)
  cmake --preset release -B "build/bench/$link" -DDROPCATCH_STATIC="$option" > /dev/null
  cmake --build "build/bench/$link" > /dev/null
done
strict=(-O2 -D_FORTIFY_SOURCE=2 -Wall -Wextra -Werror)
gcc "${strict[@]}" -static -o build/bench/floor-static bench/floor.c
gcc "${strict[@]}" -o build/bench/floor-dynamic bench/floor.c
gcc "${strict[@]}" -static -o build/bench/harness bench/harness.c
gcc -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -Wall -Wextra -Werror -o build/bench/floor-sanitized bench/floor.c
harness=build/bench/harness
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
misses=()

# The inputs: the entries each sender reads, the key each closing pause
# reads, and the datagrams the receivers are sent.
# record_image NAME ADDRESS: the 76-byte image of a record of age 42.
record_image() {
  printf '%s' "$1"; head -c $(( 20 - ${#1} )) /dev/zero
  printf '\x2a\0\0\0%s' "$2"; head -c $(( 52 - ${#2} )) /dev/zero
}
printf 'Ann\n1 Main St\n42\nx\n' > "$work/entries"
printf 'hello\nx\n' > "$work/line"
printf 'x\n' > "$work/key"
printf 'hello' > "$work/hello"
record_image Ann '1 Main St' > "$work/image"

# run KIND DATAGRAM INPUT COMMAND...: runs the command with INPUT as its
# standard input, once no socket holds port 8007 any more; a receiver (KIND
# receive) is sent DATAGRAM once it holds the port. A run that does not end
# with status 0 is noted, and reported with the misses at the end.
run() {
  local kind=$1 datagram=$2 input=$3 status=0
  shift 3
  await_message_port free "port 8007 to be free for the next run"
  [ "$kind" = send ] || "$harness" send-when-bound "$datagram"
  "$@" < "$input" > /dev/null 2>> "$work/errors" || status=$?
  [ "$status" = 0 ] || echo "$* <$input ended with status $status" >> "$work/failed"
}

# instructions KIND DATAGRAM INPUT COMMAND...: callgrind's count of a run.
instructions() {
  local kind=$1 datagram=$2 input=$3
  shift 3
  run "$kind" "$datagram" "$input" valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/callgrind" "$@"
  sed -n 's/.*Collected : *//p' "$work/callgrind"
}

# measure KIND DATAGRAM INPUT EXECUTABLE COMMAND...: prints instructions,
# system calls, peak resident memory in KiB and the executable's size.
measure() {
  local kind=$1 datagram=$2 input=$3 executable=$4 count calls memory
  shift 4
  count=$(instructions "$kind" "$datagram" "$input" "$@")
  run "$kind" "$datagram" "$input" strace -f -c -o "$work/strace" "$@"
  calls=$(awk '$NF == "total" { print $4 }' "$work/strace")
  run "$kind" "$datagram" "$input" /usr/bin/time -f %M -o "$work/time" "$@"
  memory=$(tail -1 "$work/time")
  echo "$count $calls $memory $(stat -L -c %s "$executable")"
}

# The floor itself is checked first, each mode once with its longest
# datagram: bounded and clean under the sanitizers, which would end it with
# a report on standard error.
head -c 99 /dev/zero | tr '\0' T > "$work/longest"
run send "" "$work/line" build/bench/floor-sanitized textdrop
run send "" "$work/entries" build/bench/floor-sanitized carddrop
run receive "$work/longest" "$work/key" build/bench/floor-sanitized textcatch
run receive "$work/image" "$work/key" build/bench/floor-sanitized cardcatch

have_socat=$(command -v socat || true)
nc_path=$(command -v nc)
echo "every run: an environment of $(env | wc -l) variables ($(env | cut -d= -f1 | sort | tr '\n' ' ' | sed 's/ $//')), $(nproc) cores ($(taskset -pc $$ | sed 's/.*: //')), $(uname -r)"
echo "g++ $(g++ -dumpfullversion), $(ldd --version | head -1 | sed 's/.*) //;s/^/glibc /'), $(nc -h 2>&1 | head -1)"
echo

# The targets, per link mode, as README's Benchmark section explains them.
#  static: at most 60,000 instructions above the static floor (the C++
#    streams' start-up, about 44,000 with the classic locale, and our own
#    code), at most 12 system calls more than it, and on the send paths at
#    most one fifth of nc's instructions.
#  dynamic: the static allowance and what the dynamic link of the C++
#    library adds over the dynamic floor: 1,740,000 instructions more (the
#    loader binds the C++ library's symbols, about 1,620,000, and the
#    streams' start-up runs through lazily bound calls) and 32 system calls
#    more (the loader opens, reads, examines, maps, closes and protects the
#    C++, maths and GCC support libraries, 9 or 10 calls each, and sets up
#    memory for them with 4). No target against nc: nc is C and binds only
#    the C library and libbsd.
declare -A over_floor=([static]=60000 [dynamic]=1800000) calls_over_floor=([static]=12 [dynamic]=44)
echo "Instructions (callgrind), system calls (strace -c -f), peak memory (GNU time), size"
format='%-20s %-8s %12s %11s %7s %9s %7s %8s %10s\n'
printf "$format" path build instructions "over floor" "x nc" syscalls calls+ "rss KiB" "exe bytes"
declare -A measured
# row NAME BUILD MEASURES [FLOOR_MEASURES NC_MEASURES KIND]: one line of
# the table, and its targets when it is one of ours.
row() {
  local name=$1 link=$2 m=($3) f=(${4:-}) n=(${5:-}) kind=${6:-}
  local over="" xnc="" extra=""
  if [ ${#f[@]} -gt 0 ]; then
    over=$(( m[0] - f[0] ))
    extra=$(( m[1] - f[1] ))
    xnc=$(awk -v a="${m[0]}" -v b="${n[0]}" 'BEGIN { printf "%.3f", a / b }')
    [ "$over" -le "${over_floor[$link]}" ] || misses+=("$name, $link: $over instructions over the floor, target ${over_floor[$link]}")
    [ "$extra" -le "${calls_over_floor[$link]}" ] || misses+=("$name, $link: $extra system calls over the floor, target ${calls_over_floor[$link]}")
    if [ "$link" = static ] && [ "$kind" = send ] && [ $(( 5 * m[0] )) -gt "${n[0]}" ]; then
      misses+=("$name, $link: over one fifth of nc's instructions")
    fi
  fi
  printf "$format" "$name" "$link" "${m[0]}" "$over" "$xnc" "${m[1]}" "$extra" "${m[2]}" "${m[3]}"
}

# scenario PROGRAM KIND DATAGRAM INPUT PAYLOAD: the table's rows of one path.
scenario() {
  local program=$1 kind=$2 datagram=$3 input=$4 payload=$5 name=${1##*/} link
  local -A ours floor
  local nc socat=""
  for link in static dynamic; do
    floor[$link]=$(measure "$kind" "$datagram" "$input" "build/bench/floor-$link" "build/bench/floor-$link" "$name")
    ours[$link]=$(measure "$kind" "$datagram" "$input" "build/bench/$link/$program" "build/bench/$link/$program")
  done
  if [ "$kind" = send ]; then
    nc=$(measure send "$datagram" "$payload" "$nc_path" nc -u -q0 127.0.0.1 8007)
    [ -z "$have_socat" ] || socat=$(measure send "$datagram" "$payload" "$have_socat" socat -u STDIN UDP-SENDTO:127.0.0.1:8007)
  else
    nc=$(measure receive "$datagram" /dev/null "$nc_path" nc -u -l -W 1 127.0.0.1 8007)
    [ -z "$have_socat" ] || socat=$(measure receive "$datagram" /dev/null "$have_socat" socat -u UDP-RECVFROM:8007,bind=127.0.0.1 STDOUT)
  fi
  for link in static dynamic; do
    row "$name ($kind)" "$link" "${ours[$link]}" "${floor[$link]}" "$nc" "$kind"
  done
  for link in static dynamic; do
    row "  floor" "$link" "${floor[$link]}"
  done
  row "  nc -u" dynamic "$nc"
  [ -z "$socat" ] || row "  socat" dynamic "$socat"
  measured[$name]=${ours[static]%% *}
  measured[$name-floor]=${floor[static]%% *}
}

scenario text/textdrop send "" "$work/line" "$work/hello"
scenario record/carddrop send "" "$work/entries" "$work/image"
scenario text/textcatch receive "$work/hello" "$work/key" ""
scenario record/cardcatch receive "$work/image" "$work/key" ""
[ -z "$have_socat" ] && echo "(socat is not installed: no socat rows)"

# Wall time: one hyperfine run per path holds all its commands, ours in both
# link modes, the floor in both and nc, one after the other. hyperfine gives
# every command /dev/null as standard input and starts it without a shell:
# the harness opens the input and replaces itself with the command, in every
# row alike. A receiver's time runs from its start to its end and includes
# the wait for the datagram: the harness, started before each run, looks at
# the port every 10 microseconds or so and sends as soon as it is bound.
echo
echo "Wall time (hyperfine, $BENCH_RUNS runs after $BENCH_WARMUP warm-up runs, every command of a path in one run)"
wall_format='%-20s %-14s %10s %9s %9s %7s\n'
printf "$wall_format" path command "median ms" "mean ms" "σ ms" "x nc"
# timing PATH PREPARE COMMAND...: one hyperfine run; each COMMAND is
# NAME=COMMAND LINE; prints a row for each, with the ratio of its median to
# the last one's.
timing() {
  local path=$1 prepare=$2 named names=() lines=()
  shift 2
  for named in "$@"; do
    names+=(-n "${named%%=*}")
    lines+=("${named#*=}")
  done
  local options=(-N --style none --warmup "$BENCH_WARMUP" --runs "$BENCH_RUNS" --export-csv "$work/wall.csv")
  [ -z "$prepare" ] || options+=(--prepare "$prepare")
  if ! timeout 600 hyperfine "${options[@]}" "${names[@]}" "${lines[@]}" > /dev/null 2> "$work/hyperfine"; then
    misses+=("$path: hyperfine did not complete: $(head -c 300 "$work/hyperfine")")
    return
  fi
  awk -F, -v path="$path" -v format="$wall_format" 'NR > 1 { name[NR] = $1; mean[NR] = $2; sd[NR] = $3; median[NR] = $4; last = NR }
    END { for (i = 2; i <= last; i++) {
      printf format, (i == 2 ? path : ""), name[i], sprintf("%.3f", 1000 * median[i]), sprintf("%.3f", 1000 * mean[i]),
        sprintf("%.3f", 1000 * sd[i]), sprintf("%.2f", median[i] / median[last]) } }' "$work/wall.csv"
}
for program in text/textdrop record/carddrop; do
  name=${program##*/}
  case $name in
    textdrop) input=$work/line payload=$work/hello ;;
    carddrop) input=$work/entries payload=$work/image ;;
  esac
  timing "$name (send)" "" \
    "static=$harness input $input build/bench/static/$program" \
    "dynamic=$harness input $input build/bench/dynamic/$program" \
    "floor static=$harness input $input build/bench/floor-static $name" \
    "floor dynamic=$harness input $input build/bench/floor-dynamic $name" \
    "nc -u=$harness input $payload nc -u -q0 127.0.0.1 8007"
done
for program in text/textcatch record/cardcatch; do
  name=${program##*/}
  datagram=$([ "$name" = textcatch ] && echo "$work/hello" || echo "$work/image")
  timing "$name (receive)" "$harness send-when-bound $datagram" \
    "static=$harness input $work/key build/bench/static/$program" \
    "dynamic=$harness input $work/key build/bench/dynamic/$program" \
    "floor static=$harness input $work/key build/bench/floor-static $name" \
    "floor dynamic=$harness input $work/key build/bench/floor-dynamic $name" \
    "nc -u=$harness input /dev/null nc -u -l -W 1 127.0.0.1 8007"
done

# The cost of each further byte of a long line, for each program that reads
# or shows one: the difference between a short and a long run, over the
# bytes between them. textdrop's target: at most 2 instructions a byte, and
# the 5-byte run no dearer than it was before the line read was replaced:
# 53,670 instructions over the floor then (g++ 12.2, glibc 2.36, this
# environment), and the paths' and the environment's lengths move the
# figure by some tens of instructions.
echo
echo "Cost of a further byte (callgrind)"
byte_format='%-28s %-8s %7s %7s %12s %12s %9s %7s\n'
printf "$byte_format" path build short long "instr short" "instr long" "per byte" target
startup_target=53800
# per_byte NAME LINK TARGET SHORT LONG KIND PROGRAM SHORT_INPUT LONG_INPUT
# (for a receiver the inputs are the datagrams, and the key its input).
per_byte() {
  local name=$1 link=$2 target=$3 short=$4 long=$5 kind=$6 program=$7 short_file=$8 long_file=$9 a b rate
  if [ "$kind" = send ]; then
    a=$(instructions send "" "$short_file" "build/bench/$link/$program")
    b=$(instructions send "" "$long_file" "build/bench/$link/$program")
  else
    a=$(instructions receive "$short_file" "$work/key" "build/bench/$link/$program")
    b=$(instructions receive "$long_file" "$work/key" "build/bench/$link/$program")
  fi
  rate=$(awk -v a="$a" -v b="$b" -v n="$long" -v m="$short" 'BEGIN { printf "%.2f", (b - a) / (n - m) }')
  printf "$byte_format" "$name" "$link" "$short" "$long" "$a" "$b" "$rate" "${target:-none}"
  if [ -n "$target" ] && ! awk -v r="$rate" -v t="$target" 'BEGIN { exit !(r <= t) }'; then
    misses+=("$name, $link: $rate instructions a further byte, target $target")
  fi
}
line_of() { { head -c "$1" /dev/zero | tr '\0' L; printf '\n'; } > "$2"; }
line_of 5 "$work/line5"; printf 'x\n' >> "$work/line5"
line_of 60000 "$work/line60000"; printf 'x\n' >> "$work/line60000"
line_of 5 "$work/name5"; printf '1 Main St\n42\nx\n' >> "$work/name5"
line_of 60000 "$work/name60000"; printf '1 Main St\n42\nx\n' >> "$work/name60000"
printf 'T' > "$work/text1"
head -c 99 /dev/zero | tr '\0' T > "$work/text99"
record_image N '1 Main St' > "$work/name1"
record_image NNNNNNNNNNNNNNNNNNN '1 Main St' > "$work/name19"
record_image Ann A > "$work/address1"
record_image Ann AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA > "$work/address49"
for link in static dynamic; do
  per_byte "textdrop line" "$link" 2 5 60000 send text/textdrop "$work/line5" "$work/line60000"
  per_byte "carddrop name line" "$link" "" 5 60000 send record/carddrop "$work/name5" "$work/name60000"
  per_byte "textcatch text shown" "$link" "" 1 99 receive text/textcatch "$work/text1" "$work/text99"
  per_byte "cardcatch name shown" "$link" "" 1 19 receive record/cardcatch "$work/name1" "$work/name19"
  per_byte "cardcatch address shown" "$link" "" 1 49 receive record/cardcatch "$work/address1" "$work/address49"
done
startup=$(( ${measured[textdrop]} - ${measured[textdrop-floor]} ))
echo "textdrop's 5-byte run, static: $startup instructions over the floor, target at most $startup_target"
[ "$startup" -le "$startup_target" ] || misses+=("textdrop's 5-byte run: $startup instructions over the floor, target $startup_target")

# textdrop reading /dev/zero, against an idle run (standard input at its end
# at once): it must end with status 1 within a second, holding less than
# 2 MB (1953 KiB) more at its peak than the idle run. Either run is ended
# after 2 seconds.
echo
echo "textdrop </dev/zero against an idle run </dev/null"
zero_format='%-8s %7s %9s %10s %10s %11s\n'
printf "$zero_format" build status seconds "peak KiB" "idle KiB" "above idle"
for link in static dynamic; do
  /usr/bin/time -f '%x %e %M' -o "$work/idle" timeout --foreground -s KILL 2 "build/bench/$link/text/textdrop" < /dev/null > /dev/null 2>&1 || true
  /usr/bin/time -f '%x %e %M' -o "$work/zero" timeout --foreground -s KILL 2 "build/bench/$link/text/textdrop" < /dev/zero > /dev/null 2>&1 || true
  read -r _ _ idle < <(tail -1 "$work/idle")
  read -r status seconds peak < <(tail -1 "$work/zero")
  printf "$zero_format" "$link" "$status" "$seconds" "$peak" "$idle" "$(( peak - idle ))"
  [ "$status" = 1 ] || misses+=("textdrop </dev/zero, $link: status $status, target 1$([ "$status" = 137 ] && echo ' (ended after 2 s)')")
  awk -v s="$seconds" 'BEGIN { exit !(s <= 1) }' || misses+=("textdrop </dev/zero, $link: $seconds s, target at most 1 s")
  [ $(( peak - idle )) -lt 1953 ] || misses+=("textdrop </dev/zero, $link: $(( peak - idle )) KiB above the idle run, target under 1953 KiB (2 MB)")
done

if [ -s "$work/failed" ]; then
  misses+=("a measured run failed: $(head -c 300 "$work/failed")")
fi
if [ -s "$work/errors" ]; then
  misses+=("the measured programs wrote to standard error: $(head -c 300 "$work/errors")")
fi
echo
if [ ${#misses[@]} -gt 0 ]; then
  printf 'target missed: %s\n' "${misses[@]}"
  exit 1
fi
echo "All targets hold."
