#!/usr/bin/env bash
# Builds the programs and the whole test suite and runs it: with g++ and
# with clang++, warnings as errors; with AddressSanitizer and
# UndefinedBehaviorSanitizer; and with every program under valgrind's
# memcheck, every test but those its test preset leaves out by name (the
# memcheck preset's filter in CMakePresets.json): the two datagram-length
# sweeps, each some two hundred runs of a receiver, which at valgrind's pace
# (a third of a second or more for each start of a program) take a minute or
# more apiece, and the four manual pages, whose tests run man and none of
# the programs. Builds the tests in the default Release configuration with
# g++ and clang++, warnings as errors, and measures what the suite runs of
# the product, which must be every line and branch (scripts/coverage.sh).
# Runs each fuzz target for a minute (FUZZ_SECONDS). Builds the programs for
# 64-bit Windows and for big-endian s390x and runs their unit tests under
# Wine and qemu-user, and the suite against the s390x programs. Then builds
# the three release artifacts (scripts/package.sh), has lintian check the
# Debian package, unpacks each and runs the suite against the programs it
# holds: the package's with its manual pages, the Linux archive's, and the
# Windows archive's under Wine. Last, runs the benchmark's quick mode
# (bench/run.sh quick) and holds the README's sessions against a run
# (scripts/sessions.sh check), each on a message port of its own where the
# system gives one. Ends with one table, a row per build or step, and a
# verdict; its status is 0 only when every one passed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/message-port.sh
require_packages "${TEST_PACKAGES[@]}"

# The builds below run one after another, and each runs its tests as many
# at a time as there are cores (CTEST_PARALLEL_LEVEL, unless the caller sets
# it). That is safe because each test process speaks UDP in a network
# namespace of its own where the system gives one, apart from any other
# program or suite. Where it gives none, the tests that use the message port
# take turns under a CTest lock, which holds within one run only: a second
# suite run at the same time, or any other program on the port, makes them
# fail, naming what holds it. The tests of programs under Wine take turns in
# any case, since the Wine server creates all their sockets in one network.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

rows=()
skips=()
failed_builds=0
note=""
skip_reason=""

# Counts a build's tests from the JUnit file of its last run (junit.xml in
# its build folder): those passed, those skipped with the reason their case
# gave, and those failed or not run. Prints "passed skipped failed", then a
# line "count<TAB>reason" for each reason of a skip.
count_tests() {
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
      gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s); return s
    }
    /<testcase / {
      match($0, /status="[a-z]*"/); status = substr($0, RSTART + 8, RLENGTH - 9)
      skip = 0; reason = "no reason given"
    }
    /<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/ { skip = 1 }
    /: Skipped$/ { getline; reason = unescape($0) }
    /<\/testcase>/ {
      if (status == "run") passed++
      else if (status == "notrun" && skip) { skipped++; reasons[reason]++ }
      else failed++
    }
    END {
      print passed + 0, skipped + 0, failed + 0
      for (r in reasons) printf "%d\t%s\n", reasons[r], r
    }
  ' "$1"
}

# Adds a row to the table: build, passed, skipped, failed, seconds, remark.
total_passed=0 total_skipped=0 total_failed=0

add_row() {
  rows+=("$(printf '%-17s %7s %8s %7s %7s  %s' "$@")")
}

# Runs one step of the check and records its row. A step that runs a test
# preset names it; its counts come from that build's JUnit file. A step
# whose command could not run says why in skip_reason: its row counts it as
# skipped, with that reason below the table.
#   step NAME TEST_PRESET|- COMMAND...
step() {
  local name=$1 preset=$2 start status counts passed skipped failed remark
  shift 2
  echo "== $name"
  note=""
  skip_reason=""
  [ "$preset" = - ] || rm -f "build/$preset/junit.xml"
  start=$SECONDS
  "$@"
  status=$?
  if [ "$preset" != - ] && [ -f "build/$preset/junit.xml" ]; then
    counts=$(count_tests "build/$preset/junit.xml")
    read -r passed skipped failed <<<"$(head -1 <<<"$counts")"
    while IFS=$'\t' read -r count reason; do
      [ -n "$reason" ] && skips+=("$name: $count skipped: $reason")
    done < <(tail -n +2 <<<"$counts")
    total_passed=$((total_passed + ${passed:-0}))
    total_skipped=$((total_skipped + ${skipped:-0}))
    total_failed=$((total_failed + ${failed:-0}))
  elif [ -n "$skip_reason" ]; then
    passed=- skipped=1 failed=-
    skips+=("$name: 1 skipped: $skip_reason")
  else
    passed=- skipped=- failed=-
  fi
  remark=$note
  if [ "$status" -ne 0 ]; then
    failed_builds=$((failed_builds + 1))
    remark="FAILED (status $status) $note"
  fi
  add_row "$name" "$passed" "$skipped" "$failed" "$((SECONDS - start))s" "$remark"
  return "$status"
}

# own_port COMMAND...: runs a command that binds or sends to the message port
# in a network namespace of its own with its loopback up, where it meets no
# other program on the port: as root, or as a plain user inside a user
# namespace of its own. Where the system gives neither (a plain user in a
# chroot), it runs on the host's loopback when no socket holds the port
# there, and is skipped, saying why, when one does or nobody can tell.
own_port() {
  local up='ip link set lo up && exec "$0" "$@"'
  if unshare --net true 2>/dev/null; then
    unshare --net sh -c "$up" "$@"
  elif unshare --user --map-root-user --net true 2>/dev/null; then
    unshare --user --map-root-user --net sh -c "$up" "$@"
  elif ! message_port_readable 2>/dev/null; then
    skip_reason="no network namespace here, and /proc/net/udp cannot be read to tell whether port $message_port is free"
  elif message_port_held; then
    skip_reason="no network namespace here, and another program holds port $message_port"
  else
    "$@"
  fi
}

# Unpacks the three artifacts of dist/ where the installed, archive and
# windows-archive presets look for their programs.
unpack_artifacts() {
  rm -rf build/package-root build/unpacked
  mkdir -p build/unpacked/linux build/unpacked/zip &&
    dpkg-deb -x dist/dropcatch_*_"$(dpkg --print-architecture)".deb build/package-root &&
    tar -xzf dist/dropcatch-*-linux-*.tar.gz -C build/unpacked/linux --strip-components=1 &&
    unzip -q dist/dropcatch-*-windows-x86_64.zip -d build/unpacked/zip &&
    mv build/unpacked/zip/dropcatch-*-windows-x86_64 build/unpacked/windows &&
    rmdir build/unpacked/zip
}

# The release artifacts, then lintian on the package: no error and no
# warning, and every tag it reports is shown and counted in the table.
package_and_lint() {
  local status
  scripts/package.sh || return
  lintian --info --display-info --pedantic --fail-on error,warning dist/*.deb | tee build/lintian.log
  status=${PIPESTATUS[0]}
  note="lintian: $(grep -c '^E:' build/lintian.log) errors, $(grep -c '^W:' build/lintian.log) warnings,"
  note+=" $(grep -c '^[IP]:' build/lintian.log) other tags"
  [ "$status" -eq 0 ] && unpack_artifacts
}

# The default build, Release as a plain configure or the README's install
# command makes it, builds the tests too whenever GoogleTest is there: with
# each compiler it must build them without a warning.
release_builds() {
  cmake --workflow --preset tests-release && cmake --workflow --preset tests-release-clang
}

# The suite's coverage of the product, its figures in the row.
coverage() {
  local status
  scripts/coverage.sh | tee build/coverage.log
  status=${PIPESTATUS[0]}
  note=$(sed -n 's/^coverage: //p' build/coverage.log | tail -1)
  return "$status"
}

for preset in dev clang sanitize memcheck; do
  step "$preset" "$preset" cmake --workflow --preset "$preset"
done
step interrupted - own_port tests/interrupted_runs.sh build/dev
step "Release builds" - release_builds
step coverage coverage coverage

# Each cross build compiles the programs and unit tests for its target and
# runs the tests through its emulator. The suite build after it runs the
# same end-to-end suite as above against those programs; for Windows it runs
# against the programs of the Windows archive, below.
step windows windows cmake --workflow --preset windows
step s390x s390x cmake --workflow --preset s390x
step s390x-suite s390x-suite cmake --workflow --preset s390x-suite

step fuzz - scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

if step package - package_and_lint; then
  step "installed .deb" installed cmake --workflow --preset installed
  step ".tar.gz" archive cmake --workflow --preset archive
  step ".zip under Wine" windows-archive cmake --workflow --preset windows-archive
else
  for name in "installed .deb" ".tar.gz" ".zip under Wine"; do
    failed_builds=$((failed_builds + 1))
    add_row "$name" - - - - "not run: no artifacts"
  done
fi

# The benchmark's quick mode: every target and check of bench/run.sh, the
# floor's datagrams and output among them, but none of time. Then the README's
# sessions, held against a run of the pairs in tmux.
step benchmark - own_port bench/run.sh quick
step sessions - own_port scripts/sessions.sh check

echo
printf '%-17s %7s %8s %7s %7s\n' build passed skipped failed time
printf '%s\n' "${rows[@]}"
for line in "${skips[@]}"; do
  echo "  $line"
done
# The sum over every build, in the form test reports end with.
echo "tests: $total_passed passed, $total_failed failed, $total_skipped skipped"
if [ "$failed_builds" -eq 0 ]; then
  echo "PASSED: all ${#rows[@]} builds and steps"
  exit 0
fi
echo "FAILED: $failed_builds of ${#rows[@]} builds and steps"
exit 1
