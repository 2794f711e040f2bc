#!/usr/bin/env bash
# Builds the programs and the whole test suite with g++ and with clang++,
# warnings as errors, and runs the suite for each build.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${TEST_PACKAGES[@]}"

# The tests that use UDP port 8007 lock it among themselves, so the suite
# runs in parallel safely; two suites must not run at the same time.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in dev clang; do
  echo "== $preset build"
  cmake --workflow --preset "$preset"
done
