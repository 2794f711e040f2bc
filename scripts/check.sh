#!/usr/bin/env bash
# Builds the programs and the whole test suite and runs it: with g++ and
# with clang++, warnings as errors; with AddressSanitizer and
# UndefinedBehaviorSanitizer; with every program under valgrind's memcheck.
# Runs each fuzz target for a minute (FUZZ_SECONDS). Then builds the Debian
# package, unpacks it into build/package-root and runs the suite once more
# against the programs and manual pages it installs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${TEST_PACKAGES[@]}"

# The tests that use UDP port 8007 lock it among themselves, so the suite
# runs in parallel safely; two suites must not run at the same time.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in dev clang sanitize memcheck; do
  echo "== $preset build"
  cmake --workflow --preset "$preset"
done

echo "== fuzz targets"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== Debian package"
cmake --workflow --preset package
rm -rf build/package-root
dpkg-deb -x build/release/dropcatch_*.deb build/package-root

echo "== the programs as the package installs them"
cmake --workflow --preset installed
