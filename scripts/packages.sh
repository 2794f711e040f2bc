# The Debian and Ubuntu packages each script needs, and the check for them.
# Sourced by demo.sh, demo-picture.sh, check.sh and .ci/run.

DEMO_PACKAGES=(cmake ninja-build g++ tmux)
# The demo's picture: a recording, and the renderer installed with npm.
DEMO_PICTURE_PACKAGES=("${DEMO_PACKAGES[@]}" asciinema nodejs npm)
TEST_PACKAGES=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev tmux valgrind dpkg-dev man-db)
# The Windows build under Wine and the big-endian build under qemu-user;
# both compile GoogleTest from the sources in googletest.
TEST_PACKAGES+=(g++-mingw-w64-x86-64-posix wine wine64 g++-s390x-linux-gnu qemu-user googletest)
# The benchmark, bench/run.sh: it measures beside netcat-openbsd's nc -u.
BENCH_PACKAGES=(cmake ninja-build g++ valgrind strace time hyperfine netcat-openbsd)

# Prints those of the named packages that are not installed.
missing_packages() {
  local package missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
      missing+=("$package")
    fi
  done
  echo "${missing[*]}"
}

# Stops with the exact line that installs what is missing.
require_packages() {
  local missing
  if ! command -v dpkg-query >/dev/null; then
    echo "This script checks its packages with dpkg; on this system, install the equivalents of: $*" >&2
    return 0
  fi
  missing=$(missing_packages "$@")
  if [ -n "$missing" ]; then
    echo "Missing packages: $missing" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install $missing" >&2
    exit 1
  fi
}
