#!/usr/bin/env bash
# Builds the programs and the whole test suite and runs it: with g++ and
# with clang++, warnings as errors; with AddressSanitizer and
# UndefinedBehaviorSanitizer; with every program under valgrind's memcheck.
# Runs each fuzz target for a minute (FUZZ_SECONDS). Builds the programs for
# 64-bit Windows and for big-endian s390x, runs their unit tests under Wine
# and qemu-user, and the suite against them. Then builds the Debian package,
# unpacks it into build/package-root and runs the suite once more against
# the programs and manual pages it installs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${TEST_PACKAGES[@]}"

# Each test process speaks UDP in a network namespace of its own where the
# system gives one, so the suite runs in parallel beside any other program
# or suite; where it gives none, the tests that use UDP port 8007 lock it
# among themselves, and two suites must not run at the same time.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# Lists the tests that a build's last run skipped, each with the reason its
# GoogleTest case gave, from CTest's log of that run.
report_skips() {
  awk -v build="$1" '
    / Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); test = $0 }
    /: Skipped$/ { getline reason; printf "skipped in %s: %s: %s\n", build, test, reason }
  ' "build/$1/Testing/Temporary/LastTest.log"
}
for preset in dev clang sanitize memcheck; do
  echo "== $preset build"
  cmake --workflow --preset "$preset"
  report_skips "$preset"
done

# Each cross build compiles the programs and unit tests for its target and
# runs the tests through its emulator; the suite build after it runs the same
# end-to-end suite as above against those programs.
for target in windows s390x; do
  echo "== $target build"
  cmake --workflow --preset "$target"
  echo "== the suite against the $target programs"
  cmake --workflow --preset "$target-suite"
  report_skips "$target-suite"
done

echo "== fuzz targets"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== Debian package"
cmake --workflow --preset package
rm -rf build/package-root
dpkg-deb -x build/release/dropcatch_*.deb build/package-root

echo "== the programs as the package installs them"
cmake --workflow --preset installed
report_skips installed
