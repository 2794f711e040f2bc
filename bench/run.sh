#!/usr/bin/env bash
# The benchmark. Builds the programs as they ship in both link modes (static,
# as the Linux archive holds them, and dynamic, as the Debian package holds
# them), with the floor and the harness that the same builds make beside
# them, in build/bench; measures the send path of textdrop and carddrop and
# the receive path of textcatch and cardcatch, beside the floor and nc -u
# (and socat where it is installed), once it has held the floor's datagrams
# against the programs': instructions, system calls, memory and size, then
# where textdrop's instructions go, then wall time with hyperfine, then the
# cost of each further byte of a long line, then textdrop reading /dev/zero.
# Prints the tables; ends with status 1 when a target does not hold.
# docs/benchmark.md says what each table measures and why the targets are
# what they are.
#   bench/run.sh            BENCH_RUNS=N and BENCH_WARMUP=N set hyperfine's counts
#   bench/run.sh quick      each row once, the wall time's too, and every target
#                           and check but none of time: what scripts/check.sh runs
# It binds and sends to the programs' UDP port: run it in a network
# namespace of its own, unshare -n sh -c 'ip link set lo up && bench/run.sh'.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  '') quick="" ;;
  quick) quick=yes ;;
  *) echo "usage: bench/run.sh [quick]" >&2; exit 2 ;;
esac

# glibc's start-up walks the environment, some 500 instructions a variable,
# in every program measured here: every run gets the same few variables, so
# that the figures do not depend on the shell the benchmark is started from.
if [ "${BENCH_ENVIRONMENT:-}" != fixed ]; then
  exec env -i BENCH_ENVIRONMENT=fixed PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    BENCH_RUNS="${BENCH_RUNS:-200}" BENCH_WARMUP="${BENCH_WARMUP:-20}" bash "$0" "$@"
fi
# The quick mode times each command once: a figure that no verdict reads.
if [ -n "$quick" ]; then
  BENCH_RUNS=1 BENCH_WARMUP=0
fi
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${BENCH_PACKAGES[@]}"

# The targets. Each is a ratio of two figures measured in this run, so that
# the machine's speed and load do not move it; a compiler or a library can,
# since in the dynamic build most instructions are the loader relocating the
# C++ library and the libraries it needs. docs/benchmark.md gives the figures
# they were set from. A miss means that the programs' cost moved away from
# the floor's (or nc's) by more than the room the target leaves: the script's
# last lines say what to do then.
#  - instructions and system calls, each program against the floor of its
#    own link mode;
declare -A floor_instructions=([static]=4.0 [dynamic]=17.0) floor_calls=([static]=1.5 [dynamic]=2.2)
#  - the send paths' instructions against nc -u, Debian's, which is linked
#    dynamically: the static build against a dynamic nc, the dynamic build
#    against nc in its own mode;
declare -A nc_send_instructions=([static]=0.15 [dynamic]=3.0)
#  - the instructions of each further byte of textdrop's line, against the
#    floor's in the same link mode.
textdrop_byte_over_floor=6

# The programs as they ship, and the floor and the harness, each made by the
# same build. Static: the release preset's build, installed stripped as the
# Linux archive's are (scripts/package.sh). Dynamic: the deb preset's build,
# packed by CPack as the Debian package is and taken out of it again. The
# sanitized floor, with flags of its own, comes from the release build.
for preset in release deb; do
  cmake --preset "$preset" -B "build/bench/$preset" -DDROPCATCH_BENCH=ON > /dev/null
done
cmake --build build/bench/release --target all bench_floor_sanitized > /dev/null
cmake --build build/bench/deb > /dev/null
rm -rf build/bench/archive build/bench/deb-package build/bench/package
cmake --install build/bench/release --component archive --prefix build/bench/archive --strip > /dev/null
cpack --config build/bench/deb/CPackConfig.cmake -B build/bench/deb-package > build/bench/deb-package.log 2>&1 ||
  { cat build/bench/deb-package.log >&2; exit 1; }
dpkg-deb -x build/bench/deb-package/*.deb build/bench/package
declare -A shipped=([static]=build/bench/archive [dynamic]=build/bench/package/usr/bin)
declare -A floor=([static]=build/bench/release/bench/floor [dynamic]=build/bench/deb/bench/floor)
# The record's sizes, the longest text and the port, which the build has
# held against the programs' declarations, for the inputs below. The port
# that the harness was built with is the one this script read.
harness=build/bench/release/bench/harness
eval "$("$harness" layout)"
if [ "$MESSAGE_PORT" != "$message_port" ]; then
  echo "The harness uses UDP port $MESSAGE_PORT, but frame/exchange_constants.h gives $message_port: build it again." >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
misses=()

# Every program the benchmark starts is ended as hung after hang_limit
# seconds, which a run that ends comes nowhere near on the busiest machine,
# valgrind's included: timeout stands outside valgrind, strace and time.
# The sender that "harness send-when-bound" leaves for a receiver gives up
# sooner, and says why in $work/unsent; a receiver left without its
# datagram ends the benchmark, with that line.
hang_limit=60
bounded=(timeout -k 5 "$hang_limit")
stop_if_unsent() {
  [ -s "$work/unsent" ] || return 0
  echo "bench/run.sh stops: $(head -c 300 "$work/unsent")" >&2
  [ ! -s "$work/failed" ] || echo "  the run left without it: $(tail -n 1 "$work/failed")" >&2
  exit 1
}

# Immediate binding is what the comparisons of the dynamic mode rest on:
# the .deb's programs and the dynamic floor bind every symbol at start.
binds_now() { readelf -d "$1" | grep -q 'Flags:.* NOW'; }
for executable in "${shipped[dynamic]}/textdrop" "${floor[dynamic]}"; do
  binds_now "$executable" || misses+=("$executable does not bind its symbols at start")
done

# The inputs: the entries each sender reads (carddrop's, the sample record's
# that the tests hold against their model), the key each closing pause
# reads, and the datagrams the receivers are sent (the record image is the
# one carddrop sends for its entries, below).
# record_image NAME ADDRESS: the image of a record of age 42 with this name
# and address, each at its offset, and zero bytes wherever no field is given.
record_image() {
  printf '%s' "$1"; head -c $(( AGE_OFFSET - ${#1} )) /dev/zero
  printf '\x2a\0\0\0'; head -c $(( ADDRESS_OFFSET - AGE_OFFSET - AGE_WIDTH )) /dev/zero
  printf '%s' "$2"; head -c $(( RECORD_SIZE - ADDRESS_OFFSET - ${#2} )) /dev/zero
}
{ cat tests/models/sample_entries.txt; printf 'x\n'; } > "$work/entries"
printf 'hello\nx\n' > "$work/line"
printf 'x\n' > "$work/key"
printf 'hello' > "$work/hello"

# run KIND DATAGRAM INPUT COMMAND...: runs the command with INPUT as its
# standard input, once no socket holds the port any more; a receiver (KIND
# receive) is sent DATAGRAM once it holds the port. A run that does not end
# with status 0 is noted, and reported with the misses at the end.
run() {
  local kind=$1 datagram=$2 input=$3 status=0
  shift 3
  await_message_port free "UDP port $message_port to be free for the next run"
  [ "$kind" = send ] || "$harness" send-when-bound "$datagram" "$work/unsent"
  "${bounded[@]}" "$@" < "$input" > /dev/null 2>> "$work/errors" || status=$?
  [ "$status" = 0 ] || echo "$* <$input ended with status $status$(ended_as_hung "$status")" >> "$work/failed"
  stop_if_unsent
}
# ended_as_hung STATUS: what a status of timeout's own says.
ended_as_hung() { case $1 in 124 | 137) echo " (ended as hung after $hang_limit s)" ;; esac; }

# instructions KIND DATAGRAM INPUT [OPTION...] -- COMMAND...: callgrind's
# count of a run. An OPTION is valgrind's: one that collects only a part of
# the run counts only that part.
instructions() {
  local kind=$1 datagram=$2 input=$3 options=()
  shift 3
  while [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  shift
  run "$kind" "$datagram" "$input" valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --log-file="$work/callgrind" "${options[@]}" "$@"
  sed -n 's/.*Collected : *//p' "$work/callgrind"
}

# measure KIND DATAGRAM INPUT EXECUTABLE COMMAND...: prints instructions,
# system calls, peak resident memory in KiB and the executable's size.
measure() {
  local kind=$1 datagram=$2 input=$3 executable=$4 count calls memory
  shift 4
  count=$(instructions "$kind" "$datagram" "$input" -- "$@")
  run "$kind" "$datagram" "$input" strace -f -c -o "$work/strace" "$@"
  calls=$(awk '$NF == "total" { print $4 }' "$work/strace")
  run "$kind" "$datagram" "$input" /usr/bin/time -f %M -o "$work/time" "$@"
  memory=$(tail -1 "$work/time")
  echo "$count $calls $memory $(stat -L -c %s "$executable")"
}

# ratio A B: A / B to three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# within NAME VALUE TARGET WHAT: notes a miss unless VALUE <= TARGET.
within() {
  awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || misses+=("$1: $4 $2, target at most $3")
}

# The floor must send what the program it stands beside sends, and write
# what it writes, or it measures another exchange (a floor left with an old
# record, say): the text of the sample line, the record image of the sample
# entries, and each program's whole output for them, each mode's floor
# against each mode's program.
# sent FILE INPUT COMMAND...: the datagram a sender sends, into FILE (left
# empty when it sends none), and its output, into FILE.out.
sent() {
  local file=$1 input=$2 status=0
  shift 2
  : > "$file"
  await_message_port free "UDP port $message_port to be free for the next run"
  "$harness" capture "$file" "${bounded[@]}" "$@" < "$input" > "$file.out" 2>> "$work/errors" || status=$?
  [ "$status" = 0 ] || echo "$* <$input, its datagram taken, ended with status $status$(ended_as_hung "$status")" >> "$work/failed"
}
# shown FILE DATAGRAM COMMAND...: a receiver's output for the datagram, the
# key its closing pause reads after it, into FILE.out.
shown() {
  local file=$1 datagram=$2 status=0
  shift 2
  await_message_port free "UDP port $message_port to be free for the next run"
  "$harness" send-when-bound "$datagram" "$work/unsent"
  "${bounded[@]}" "$@" < "$work/key" > "$file.out" 2>> "$work/errors" || status=$?
  [ "$status" = 0 ] || echo "$* <$work/key, sent $datagram, ended with status $status$(ended_as_hung "$status")" >> "$work/failed"
  stop_if_unsent
}
# same_output NAME LINK WHAT: notes a miss unless the floor's output is the
# program's.
same_output() {
  cmp -s "$work/$1-$2.out" "$work/$1-floor-$2.out" ||
    misses+=("the $2 floor writes other output than $1 for $3: $(diff "$work/$1-$2.out" "$work/$1-floor-$2.out" | grep -m 1 '^[<>]' || echo "the same lines, other bytes") (bench/floor.c writes it)")
}
for name in textdrop carddrop; do
  input=$([ "$name" = textdrop ] && echo "$work/line" || echo "$work/entries")
  what=$([ "$name" = textdrop ] && echo "the sample line" || echo "the sample entries")
  for link in static dynamic; do
    sent "$work/$name-$link" "$input" "${shipped[$link]}/$name"
    sent "$work/$name-floor-$link" "$input" "${floor[$link]}" "$name"
    if ! cmp -s "$work/$name-$link" "$work/$name-floor-$link"; then
      first=$(cmp -l "$work/$name-$link" "$work/$name-floor-$link" 2> /dev/null | awk 'NR == 1 { print $1 }' || true)
      misses+=("the $link floor sends another datagram than $name for $what: $(stat -c %s "$work/$name-floor-$link") bytes against $(stat -c %s "$work/$name-$link"), $([ -n "$first" ] && echo "the first difference at byte $first" || echo "the shorter the start of the longer") (bench/floor.c builds it)")
    fi
    same_output "$name" "$link" "$what"
  done
done
cp "$work/carddrop-static" "$work/image"
for name in textcatch cardcatch; do
  datagram=$([ "$name" = textcatch ] && echo "$work/hello" || echo "$work/image")
  what=$([ "$name" = textcatch ] && echo "the sample line" || echo "the sample record")
  for link in static dynamic; do
    shown "$work/$name-$link" "$datagram" "${shipped[$link]}/$name"
    shown "$work/$name-floor-$link" "$datagram" "${floor[$link]}" "$name"
    same_output "$name" "$link" "$what"
  done
done

# The floor itself is checked next, each mode once with its longest
# datagram: bounded and clean under the sanitizers, which would end it with
# a report on standard error.
head -c "$LONGEST_TEXT" /dev/zero | tr '\0' T > "$work/longest"
run send "" "$work/line" build/bench/release/bench/floor-sanitized textdrop
run send "" "$work/entries" build/bench/release/bench/floor-sanitized carddrop
run receive "$work/longest" "$work/key" build/bench/release/bench/floor-sanitized textcatch
run receive "$work/image" "$work/key" build/bench/release/bench/floor-sanitized cardcatch

have_socat=$(command -v socat || true)
nc_path=$(command -v nc)
echo "every run: an environment of $(env | wc -l) variables ($(env | cut -d= -f1 | sort | tr '\n' ' ' | sed 's/ $//')); $(nproc) cores ($(taskset -pc $$ | sed 's/.*: //')), $(uname -r)"
echo "$(ldd --version | head -1 | sed 's/.*) //;s/^/glibc /'), $(valgrind --version), $(nc -h 2>&1 | head -1)"
echo "static: the Linux archive's programs, release preset, installed stripped; the floor of the same build:"
sed 's/^/  /' build/bench/release/bench/build-flags.txt
echo "dynamic: the Debian package's programs, deb preset, taken out of the .deb; the floor of the same build:"
sed "s|$PWD|SOURCE|g; s/^/  /" build/bench/deb/bench/build-flags.txt
echo "nc: Debian's, linked dynamically with immediate binding"
# The targets as this run holds them, so that a copy of its output shows them.
target_format='%-58s %7s %8s\n'
printf "$target_format" "targets, at most on each path (the top of bench/run.sh)" static dynamic
printf "$target_format" "  instructions x the floor of the same mode" "${floor_instructions[static]}" "${floor_instructions[dynamic]}"
printf "$target_format" "  system calls x the floor of the same mode" "${floor_calls[static]}" "${floor_calls[dynamic]}"
printf "$target_format" "  the send paths' instructions x nc (dynamic)" "${nc_send_instructions[static]}" "${nc_send_instructions[dynamic]}"
printf "$target_format" "  textdrop's further byte x the floor's" "$textdrop_byte_over_floor" "$textdrop_byte_over_floor"
echo

echo "Instructions (callgrind), system calls (strace -c -f), peak memory (GNU time), size"
format='%-20s %-8s %12s %11s %8s %7s %9s %8s %8s %10s\n'
printf "$format" path build instructions "over floor" "x floor" "x nc" syscalls "x floor" "rss KiB" "exe bytes"
# row NAME BUILD MEASURES NC_MEASURES [FLOOR_MEASURES KIND]: one line of
# the table; with the floor's figures, a row of ours and its targets.
row() {
  local name=$1 link=$2 m=($3) n=($4) f=(${5:-}) kind=${6:-}
  local over="" xfloor="" calls_xfloor="" xnc
  xnc=$(ratio "${m[0]}" "${n[0]}")
  if [ ${#f[@]} -gt 0 ]; then
    over=$(( m[0] - f[0] ))
    xfloor=$(ratio "${m[0]}" "${f[0]}")
    calls_xfloor=$(ratio "${m[1]}" "${f[1]}")
    within "$name, $link" "$xfloor" "${floor_instructions[$link]}" "instructions x the $link floor"
    within "$name, $link" "$calls_xfloor" "${floor_calls[$link]}" "system calls x the $link floor"
    [ "$kind" != send ] || within "$name, $link" "$xnc" "${nc_send_instructions[$link]}" "instructions x nc (dynamic)"
  fi
  printf "$format" "$name" "$link" "${m[0]}" "$over" "$xfloor" "$xnc" "${m[1]}" "$calls_xfloor" "${m[2]}" "${m[3]}"
}

# scenario NAME KIND DATAGRAM INPUT PAYLOAD: the table's rows of one path.
scenario() {
  local name=$1 kind=$2 datagram=$3 input=$4 payload=$5 link
  local -A ours floors
  local nc socat=""
  for link in static dynamic; do
    floors[$link]=$(measure "$kind" "$datagram" "$input" "${floor[$link]}" "${floor[$link]}" "$name")
    ours[$link]=$(measure "$kind" "$datagram" "$input" "${shipped[$link]}/$name" "${shipped[$link]}/$name")
  done
  if [ "$kind" = send ]; then
    nc=$(measure send "$datagram" "$payload" "$nc_path" nc -u -q0 127.0.0.1 "$message_port")
    [ -z "$have_socat" ] || socat=$(measure send "$datagram" "$payload" "$have_socat" socat -u STDIN "UDP-SENDTO:127.0.0.1:$message_port")
  else
    nc=$(measure receive "$datagram" /dev/null "$nc_path" nc -u -l -W 1 127.0.0.1 "$message_port")
    [ -z "$have_socat" ] || socat=$(measure receive "$datagram" /dev/null "$have_socat" socat -u "UDP-RECVFROM:$message_port,bind=127.0.0.1" STDOUT)
  fi
  for link in static dynamic; do
    row "$name ($kind)" "$link" "${ours[$link]}" "$nc" "${floors[$link]}" "$kind"
  done
  for link in static dynamic; do
    row "  floor" "$link" "${floors[$link]}" "$nc"
  done
  row "  nc -u" dynamic "$nc" "$nc"
  [ -z "$socat" ] || row "  socat" dynamic "$socat" "$nc"
}

scenario textdrop send "" "$work/line" "$work/hello"
scenario carddrop send "" "$work/entries" "$work/image"
scenario textcatch receive "$work/hello" "$work/key" ""
scenario cardcatch receive "$work/image" "$work/key" ""
[ -z "$have_socat" ] && echo "(socat is not installed: no socat rows)"

# Where textdrop's instructions go: callgrind collecting only inside one
# function of the C++ library or the loader (--toggle-collect), in the build
# folders, whose programs still have their symbols.
echo
echo "Where textdrop's instructions go (callgrind, its run of the table above)"
part_format='%-8s %-66s %12s %8s\n'
printf "$part_format" build part instructions share
# part BUILD WHAT COUNT [WHOLE]: a line of the table, with COUNT's share of WHOLE.
part() {
  local share=""
  [ -z "${4:-}" ] || share=$(awk -v a="$3" -v b="$4" 'BEGIN { printf "%.1f %%", 100 * a / b }')
  printf "$part_format" "$1" "$2" "$3" "$share"
}
in_function() { instructions send "" "$work/line" --collect-atstart=no --toggle-collect="$1" -- "${@:2}"; }
whole=$(instructions send "" "$work/line" -- build/bench/release/text/textdrop)
part static "the whole run" "$whole" "$whole"
part static "the standard streams' start-up, std::ios_base::Init::Init()" "$(in_function 'std::ios_base::Init::Init()' build/bench/release/text/textdrop)" "$whole"
part static "  of it the classic locale's, std::locale::locale()" "$(in_function 'std::locale::locale()' build/bench/release/text/textdrop)" "$whole"
part static "the floor's whole run" "$(instructions send "" "$work/line" -- "${floor[static]}" textdrop)"
whole=$(instructions send "" "$work/line" -- build/bench/deb/text/textdrop)
relocation=$(in_function _dl_relocate_object build/bench/deb/text/textdrop)
floor_relocation=$(in_function _dl_relocate_object "${floor[dynamic]}" textdrop)
part dynamic "the whole run" "$whole" "$whole"
part dynamic "the loader relocating every object, _dl_relocate_object" "$relocation" "$whole"
part dynamic "  the same in the floor's run" "$floor_relocation"
part dynamic "  ours above the floor's: the C++ library and the two it needs" "$(( relocation - floor_relocation ))" "$whole"

# Wall time: one hyperfine run per path holds all its commands, ours in both
# link modes, the floor in both and nc, one after the other. hyperfine gives
# every command /dev/null as standard input and starts it without a shell:
# the harness opens the input and replaces itself with the command, in every
# row alike. A receiver's time runs from its start to its end and includes
# the wait for the datagram: the harness, started before each run, looks at
# the port every 10 microseconds or so and sends as soon as it is bound.
echo
if [ -n "$quick" ]; then
  echo "Wall time (hyperfine, quick: one run of each command and no warm-up, every command of a path in one run; no verdict): ms"
else
  echo "Wall time (hyperfine, $BENCH_RUNS runs after $BENCH_WARMUP warm-up runs, every command of a path in one run): median (σ), ms"
fi
wall_format='%-20s %14s %14s %14s %14s %14s\n'
printf "$wall_format" path static dynamic "floor static" "floor dynamic" "nc -u"
# timing PATH PREPARE COMMAND...: one hyperfine run; each COMMAND is
# NAME=COMMAND LINE; prints the path's row, a median and its standard
# deviation for each command.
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
  awk -F, -v path="$path" -v format="$wall_format" -v quick="$quick" 'NR > 1 {
      cell[NR - 1] = quick ? sprintf("%.3f", 1000 * $4) : sprintf("%.3f (%.3f)", 1000 * $4, 1000 * $3) }
    END { printf format, path, cell[1], cell[2], cell[3], cell[4], cell[5] }' "$work/wall.csv"
}
for name in textdrop carddrop; do
  case $name in
    textdrop) input=$work/line payload=$work/hello ;;
    carddrop) input=$work/entries payload=$work/image ;;
  esac
  timing "$name (send)" "" \
    "static=$harness input $input ${shipped[static]}/$name" \
    "dynamic=$harness input $input ${shipped[dynamic]}/$name" \
    "floor static=$harness input $input ${floor[static]} $name" \
    "floor dynamic=$harness input $input ${floor[dynamic]} $name" \
    "nc -u=$harness input $payload nc -u -q0 127.0.0.1 $message_port"
done
for name in textcatch cardcatch; do
  datagram=$([ "$name" = textcatch ] && echo "$work/hello" || echo "$work/image")
  timing "$name (receive)" "$harness send-when-bound $datagram $work/unsent" \
    "static=$harness input $work/key ${shipped[static]}/$name" \
    "dynamic=$harness input $work/key ${shipped[dynamic]}/$name" \
    "floor static=$harness input $work/key ${floor[static]} $name" \
    "floor dynamic=$harness input $work/key ${floor[dynamic]} $name" \
    "nc -u=$harness input /dev/null nc -u -l -W 1 127.0.0.1 $message_port"
done

# The cost of each further byte of a long line, for each program that reads
# or shows one, and for the floor given the same input: the difference
# between a short and a long run, over the bytes between them. The target
# is textdrop's, against the floor's cost in the same link mode.
echo
echo "Cost of a further byte (callgrind)"
byte_format='%-24s %-8s %9s %11s %12s %12s %9s %9s %8s %7s\n'
printf "$byte_format" path build short long "instr short" "instr long" "per byte" "floor's" "x floor" target
# rate KIND SHORT_FILE LONG_FILE BYTES COMMAND...: the counts of the short
# and the long run and the instructions of each of the BYTES further bytes
# (for a receiver the files are the datagrams, and the key its input).
rate() {
  local kind=$1 short_file=$2 long_file=$3 bytes=$4 a b
  shift 4
  if [ "$kind" = send ]; then
    a=$(instructions send "" "$short_file" -- "$@")
    b=$(instructions send "" "$long_file" -- "$@")
  else
    a=$(instructions receive "$short_file" "$work/key" -- "$@")
    b=$(instructions receive "$long_file" "$work/key" -- "$@")
  fi
  echo "$a $b $(awk -v a="$a" -v b="$b" -v n="$bytes" 'BEGIN { printf "%.2f", (b - a) / n }')"
}
# per_byte PATH LINK TARGET SHORT LONG KIND NAME SHORT_FILE LONG_FILE
per_byte() {
  local path=$1 link=$2 target=$3 short=$4 long=$5 kind=$6 name=$7 short_file=$8 long_file=$9 ours floors xfloor
  ours=($(rate "$kind" "$short_file" "$long_file" $(( long - short )) "${shipped[$link]}/$name"))
  floors=($(rate "$kind" "$short_file" "$long_file" $(( long - short )) "${floor[$link]}" "$name"))
  xfloor=$(awk -v a="${ours[2]}" -v b="${floors[2]}" 'BEGIN { printf "%.1f", a / b }')
  printf "$byte_format" "$path" "$link" "$short bytes" "$long bytes" "${ours[0]}" "${ours[1]}" "${ours[2]}" "${floors[2]}" "$xfloor" "${target:-none}"
  [ -z "$target" ] || within "$path, $link" "$xfloor" "$target" "instructions a further byte x the floor's"
}
line_of() { { head -c "$1" /dev/zero | tr '\0' L; printf '\n'; } > "$2"; }
line_of 5 "$work/line5"; printf 'x\n' >> "$work/line5"
line_of 60000 "$work/line60000"; printf 'x\n' >> "$work/line60000"
# carddrop's name lines are followed by the sample record's other entries
# and the key.
after_name() { tail -n +2 tests/models/sample_entries.txt; printf 'x\n'; }
line_of 5 "$work/name5"; after_name >> "$work/name5"
line_of 60000 "$work/name60000"; after_name >> "$work/name60000"
printf 'T' > "$work/text1"
head -c "$LONGEST_TEXT" /dev/zero | tr '\0' T > "$work/textlongest"
record_image N '1 Main St' > "$work/name1"
record_image "$(head -c $((NAME_WIDTH - 1)) /dev/zero | tr '\0' N)" '1 Main St' > "$work/namelongest"
record_image Ann A > "$work/address1"
record_image Ann "$(head -c $((ADDRESS_WIDTH - 1)) /dev/zero | tr '\0' A)" > "$work/addresslongest"
for link in static dynamic; do
  per_byte "textdrop line" "$link" "$textdrop_byte_over_floor" 5 60000 send textdrop "$work/line5" "$work/line60000"
  per_byte "carddrop name line" "$link" "" 5 60000 send carddrop "$work/name5" "$work/name60000"
  per_byte "textcatch text shown" "$link" "" 1 "$LONGEST_TEXT" receive textcatch "$work/text1" "$work/textlongest"
  per_byte "cardcatch name shown" "$link" "" 1 $((NAME_WIDTH - 1)) receive cardcatch "$work/name1" "$work/namelongest"
  per_byte "cardcatch address shown" "$link" "" 1 $((ADDRESS_WIDTH - 1)) receive cardcatch "$work/address1" "$work/addresslongest"
done

# textdrop reading /dev/zero, against an idle run (standard input at its end
# at once): a line that never ends is refused, status 1. Its time and its
# memory above the idle run are shown, with no target: the verdict is the
# status. Either run is killed as hung after hang_limit seconds.
echo
echo "textdrop </dev/zero against an idle run </dev/null"
zero_format='%-8s %7s %9s %10s %10s %11s\n'
printf "$zero_format" build status seconds "peak KiB" "idle KiB" "above idle"
for link in static dynamic; do
  /usr/bin/time -f '%x %e %M' -o "$work/idle" timeout --foreground -s KILL "$hang_limit" "${shipped[$link]}/textdrop" < /dev/null > /dev/null 2>&1 || true
  /usr/bin/time -f '%x %e %M' -o "$work/zero" timeout --foreground -s KILL "$hang_limit" "${shipped[$link]}/textdrop" < /dev/zero > /dev/null 2>&1 || true
  read -r _ _ idle < <(tail -1 "$work/idle")
  read -r status seconds peak < <(tail -1 "$work/zero")
  printf "$zero_format" "$link" "$status" "$seconds" "$peak" "$idle" "$(( peak - idle ))"
  [ "$status" = 1 ] || misses+=("textdrop </dev/zero, $link: status $status, expected 1$([ "$status" = 137 ] && echo " (killed as hung after $hang_limit s)")")
done

if [ -s "$work/unsent" ]; then
  misses+=("a receiver was sent no datagram: $(head -c 300 "$work/unsent")")
fi
if [ -s "$work/failed" ]; then
  misses+=("a measured run failed: $(head -c 300 "$work/failed")")
fi
if [ -s "$work/errors" ]; then
  misses+=("the measured programs wrote to standard error: $(head -c 300 "$work/errors")")
fi
echo
if [ ${#misses[@]} -gt 0 ]; then
  printf 'target missed: %s\n' "${misses[@]}"
  # What a miss means, as the script's last words.
  echo "A ratio missed (x floor, x nc, a further byte) means the programs' cost moved away from the floor's by more"
  echo "than the target's room, however fast the machine: each ratio is of two figures of this run. A change of ours, or"
  echo "of the compiler or a library, added work to every run or to each byte of a line; the table of where textdrop's"
  echo "instructions go and strace show where. Take the cost back, or raise the target at the top of bench/run.sh in a"
  echo "commit that says why. Any other miss (the floor's datagram, a run failed or wrote to standard error, a binding,"
  echo "/dev/zero) is a fault."
  exit 1
fi
echo "All targets hold."
