#!/usr/bin/env bash
# Builds the programs and the whole test suite with g++ and with clang++,
# warnings as errors, and runs the suite for each build; then builds the
# Debian package, unpacks it into build/package-root and runs the suite
# once more against the programs and manual pages it installs.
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

echo "== Debian package"
cmake --workflow --preset package
rm -rf build/package-root
dpkg-deb -x build/release/dropcatch_*.deb build/package-root

echo "== the programs as the package installs them"
cmake --workflow --preset installed
