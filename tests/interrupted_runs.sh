#!/usr/bin/env bash
# Ends each test of the terminal sessions (the Terminals tests of a build's
# end_to_end_tests) before its end, and shows that it leaves nothing: no
# process that it started and no file. A test is first run whole five
# times, the shortest run its length; then, RUNS times for each way to end,
# ended at a point drawn within that length: SIGINT and SIGTERM to its
# process group, as Ctrl-C and a stopping service send them, and SIGKILL to
# the test process alone, as CTest ends a test that outlives its limit.
# Every run has a marker of its own in its environment, which each process
# that it starts inherits (a tmux server and the programs in its sessions
# too); once the test process has ended, no process may keep the marker and
# the run's temporary folder (TMPDIR) must be empty. A run that the signal
# finds already passed counts as such; any other end fails.
#   tests/interrupted_runs.sh [BUILD [RUNS]]   BUILD defaults to build/dev
#                                              and RUNS to 10
# Ends with status 1, naming what was left, where a run left anything. For
# builds of the POSIX programs: under Wine the programs look for the Wine
# server of the suite's run under the TMPDIR that it started with.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/message-port.sh
build=${1:-build/dev}
runs=${2:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tests/interrupted_runs.sh [BUILD [RUNS]], RUNS a count of runs" >&2
  exit 2
fi
suite=$build/tests/end_to_end_tests
if [ ! -x "$suite" ]; then
  echo "no $suite: build it first (cmake --workflow --preset dev)" >&2
  exit 2
fi

# The runs' temporary folder, empty between runs, with tmux's (which the
# tests never use: each names its server's socket) in it too.
work=$(mktemp -d "${TMPDIR:-/tmp}/dropcatch-interrupted.XXXXXX")
export TMPDIR=$work/tmp TMUX_TMPDIR=$work/tmp
mkdir "$TMPDIR"
marker=""
trap 'end_left_processes; rm -rf "$work"' EXIT

# The processes that carry this run's marker, one PID a line.
marked_processes() {
  [ -n "$marker" ] || return 0
  grep -lsxzF "$marker" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}

# Kills what a run left, each process by its PID.
end_left_processes() {
  local pid
  for pid in $(marked_processes); do
    kill -s KILL "$pid" 2>/dev/null || true
  done
}

# Whether nothing of the run is left: no marked process, no file.
nothing_left() {
  [ -z "$(marked_processes)" ] && [ -z "$(ls -A "$TMPDIR")" ]
}

# Whether a process has ended and been reaped.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Whether a signal's bit is set in a mask of /proc/PID/status (SigIgn).
in_mask() { (( (16#$1 >> ($2 - 1)) & 1 )); }

# Whether the test process runs the suite, looked for over up to a second
# with builtins alone and no pause, so that its start is seen within a few
# microseconds: an earlier step, the shell's fork or env, may still ignore
# SIGINT, and that is not the test's run.
runs_suite() {
  local until=$(( ${EPOCHREALTIME//[!0-9]/} + 1000000 ))
  until [[ /proc/$pid/exe -ef $suite ]]; do
    if ended "$pid" || [ "${EPOCHREALTIME//[!0-9]/}" -ge "$until" ]; then
      return 1
    fi
  done
}

left_behind=0 odd=0
# start TEST: starts the test process in a process group of its own (a
# session), with SIGINT and SIGTERM taken as by default, whatever this
# script's were: a background job of a shell without job control ignores
# SIGINT. Sets pid, and began once it runs the suite, which must then take
# both signals (SigIgn of its status).
start() {
  local key mask
  marker="DROPCATCH_INTERRUPTED_RUN=$$-$((++run_number))"
  setsid env --default-signal=INT,TERM "$marker" "$suite" --gtest_filter="$1" >"$work/output" 2>&1 &
  pid=$!
  wait_for "the start of $1" runs_suite || exit 1
  began=${EPOCHREALTIME//[!0-9]/}
  while read -r key mask; do
    if [ "$key" = SigIgn: ] && { in_mask "$mask" 2 || in_mask "$mask" 15; }; then
      echo "$1 runs with SIGINT or SIGTERM ignored (SigIgn $mask): no signal would end it" >&2
      exit 1
    fi
  done < <(cat "/proc/$pid/status" 2>/dev/null)
}

# finish WHAT: waits for the test process's end and for nothing to be left,
# each within wait_for's bound; counts and names what was left, and ends it.
# Sets status to the test process's, and ended_at to when its end was seen.
finish() {
  local what=$1 pid_left
  # The shell's own note of a job that a signal ended is no failure: only
  # the wait's own message is shown.
  if ! wait_for "the end of $what" ended "$pid" 2>"$work/waited"; then
    grep 'timed out' "$work/waited" >&2
    exit 1
  fi
  ended_at=${EPOCHREALTIME//[!0-9]/}
  status=0
  wait "$pid" 2>/dev/null || status=$?
  if ! wait_for "nothing left by $what" nothing_left 2>/dev/null; then
    left_behind=$((left_behind + 1))
    echo "$what left:" >&2
    for pid_left in $(marked_processes); do
      echo "  process $pid_left: $(tr '\0' ' ' <"/proc/$pid_left/cmdline" 2>/dev/null)" >&2
    done
    find "$TMPDIR" -mindepth 1 -printf '  file %p\n' >&2
    end_left_processes
    rm -rf "${TMPDIR:?}"/* "${TMPDIR:?}"/.[!.]* 2>/dev/null || true
  fi
}

run_number=0
mapfile -t tests < <("$suite" --gtest_list_tests --gtest_filter='Terminals.*' |
                       awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
if [ ${#tests[@]} -eq 0 ]; then
  echo "$suite lists no Terminals test: is tmux installed, and is this the suite's build?" >&2
  exit 1
fi

total=0
for test in "${tests[@]}"; do
  # The length of a run, the shortest of five whole runs, in microseconds.
  length=""
  for _ in 1 2 3 4 5; do
    start "$test"
    finish "$test, run whole"
    took=$(( ended_at - began ))
    if [ "$status" -ne 0 ] || grep -q '^\[  SKIPPED \]' "$work/output"; then
      echo "$test did not pass when run whole (status $status):" >&2
      cat "$work/output" >&2
      exit 1
    fi
    [ -n "$length" ] && [ "$length" -le "$took" ] || length=$took
  done
  for signal in INT TERM KILL; do
    signalled=0 passed=0
    for ((n = 0; n < runs; n++)); do
      point=$(( (RANDOM * 32768 + RANDOM) % length ))
      start "$test"
      left=$(( began + point - ${EPOCHREALTIME//[!0-9]/} ))
      [ "$left" -le 0 ] || sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
      if [ "$signal" = KILL ]; then
        kill -s KILL "$pid" 2>/dev/null || true
      else
        kill -s "$signal" -- "-$pid" 2>/dev/null || true
      fi
      finish "$test, SIG$signal after $((point / 1000)) ms"
      # 128 and the signal's number: the signal ended it, not its own end.
      if [ "$status" -eq $((128 + $(kill -l "$signal"))) ]; then
        signalled=$((signalled + 1))
      elif [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
      else
        odd=$((odd + 1))
        echo "$test, SIG$signal after $((point / 1000)) ms: ended with status $status" >&2
      fi
      total=$((total + 1))
    done
    printf '%s, SIG%s: %d runs within %d ms, %d ended by the signal, %d passed first\n' \
      "$test" "$signal" "$runs" $((length / 1000)) "$signalled" "$passed"
  done
done
if [ "$left_behind" -gt 0 ] || [ "$odd" -gt 0 ]; then
  echo "FAILED: of $total interrupted runs, $left_behind left processes or files and $odd ended otherwise" >&2
  exit 1
fi
echo "PASSED: $total interrupted runs, none left a process or a file"
