#!/usr/bin/env bash
# How much of the product the suite runs. Builds the dev suite with gcov's
# counts (the coverage preset) in a fresh build folder, so that no count of
# an earlier run is added in, runs it, and has gcovr report the lines and
# branches of frame/, text/ and record/ that ran, through the gcov of the
# compiler that built them. Branches that only a thrown exception takes, and
# those the compiler left unreachable, are not counted. It fails below 100 %
# of either, and when the product has more than MOST_MARKS coverage marks
# (GCOVR_EXCL_...) or one without its reason after a colon.
#
#   scripts/coverage.sh           the POSIX build, held to 100 %
#   scripts/coverage.sh windows   the Windows build (windows-coverage): its
#                                 unit tests and the suite against its .exe
#                                 files, under Wine, which write their counts
#                                 through Z:; reported, not held to a figure
#
# Its last line is the figures, "coverage: lines ..., branches ...".
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

MOST_MARKS=12
PRODUCT=(frame/ text/ record/)

case "${1:-posix}" in
  posix)
    require_packages "${COVERAGE_PACKAGES[@]}"
    presets=(coverage) gated=yes ;;
  windows)
    require_packages "${COVERAGE_PACKAGES[@]}" "${WINDOWS_COVERAGE_PACKAGES[@]}"
    presets=(windows-coverage windows-coverage-suite) gated=no ;;
  *) echo "usage: $0 [posix|windows]" >&2; exit 2 ;;
esac
build=build/${presets[0]}

# A mark that hides a branch from the figures says why no test reaches it.
marks=$(grep -rnE '(GCOVR|GCOV|LCOV)_EXCL_' "${PRODUCT[@]}")
mark_count=$(grep -c . <<<"$marks")
unexplained=$(grep -vE '_EXCL_[A-Z_]+: [^ ]' <<<"$marks")
status=0
if [ "$mark_count" -gt "$MOST_MARKS" ]; then
  echo "coverage: $mark_count marks in the product, more than $MOST_MARKS:" >&2
  echo "$marks" >&2
  status=1
fi
if [ -n "$unexplained" ]; then
  echo "coverage: marks without their reason after a colon:" >&2
  echo "$unexplained" >&2
  status=1
fi

for preset in "${presets[@]}"; do
  rm -rf "build/$preset"
done
for preset in "${presets[@]}"; do
  cmake --workflow --preset "$preset" || exit
done

# The gcov of the compiler that built it: its name with gcov for g++,
# g++-12 giving gcov-12 and x86_64-w64-mingw32-g++-posix its MinGW gcov.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
gcov=$(dirname "$compiler")/$(basename "$compiler" | sed 's/g++/gcov/')
if ! [ -x "$gcov" ]; then
  echo "coverage: no gcov beside $compiler (looked for $gcov)" >&2
  exit 1
fi

# CMake's probe of the compiler leaves counts of its own, with no source.
report() {
  gcovr --root . --object-directory "$build" --gcov-executable "$gcov" --exclude-directories "$build/CMakeFiles" \
    "${PRODUCT[@]/#/--filter=}" --exclude-throw-branches --exclude-unreachable-branches "$@" "$build"
}
report --txt - || exit
report --branches --txt - || exit
summary=$(report --print-summary) || exit
figure() { sed -n "s/^$1: \([0-9.]*\)% (\([0-9]*\) out of \([0-9]*\))/\1 \2 \3/p" <<<"$summary"; }
read -r line_percent lines_run lines <<<"$(figure lines)"
read -r branch_percent branches_run branches <<<"$(figure branches)"
if [ "${lines:-0}" -eq 0 ] || [ "${branches:-0}" -eq 0 ]; then
  echo "coverage: gcovr found no counts of the product in $build" >&2
  exit 1
fi
if [ "$gated" = yes ] && { [ "$lines_run" != "$lines" ] || [ "$branches_run" != "$branches" ]; }; then
  echo "coverage: below 100 % of the product's lines or branches" >&2
  status=1
fi
echo "coverage: lines $line_percent % ($lines_run of $lines), branches $branch_percent % ($branches_run of $branches)," \
  "$mark_count marks of at most $MOST_MARKS"
exit "$status"
