# The Debian and Ubuntu packages each script needs, and the check for them.
# Sourced by demo.sh, demo-picture.sh, sessions.sh, package.sh, fuzz.sh,
# check.sh, coverage.sh, reproducible.sh, in-root.sh, bench/run.sh and
# .ci/run.

# The demo; ss (iproute2) tells it whether a socket keeps its receiver from
# binding the port; setpriv (util-linux) ties the tmux server's life to the
# script's in the sessions and the picture.
DEMO_PACKAGES=(cmake ninja-build g++ tmux iproute2 util-linux)
# The demo's picture: a recording, and termtosvg, which renders it.
DEMO_PICTURE_PACKAGES=("${DEMO_PACKAGES[@]}" asciinema termtosvg)
# The three release artifacts: the Debian package (dpkg-shlibdeps computes
# its Depends, and needs file to do it), the Linux archive, and the Windows
# archive, built with MinGW-w64 and checked with its objdump.
PACKAGE_PACKAGES=(cmake ninja-build g++ dpkg-dev file g++-mingw-w64-x86-64-posix zip)
# reproducible.sh: the artifacts' builds, and git for the clones they are
# built in.
REPRODUCIBLE_PACKAGES=("${PACKAGE_PACKAGES[@]}" git)
# in-root.sh: unshare (util-linux) and mount, for the root's mount namespace
# and its /dev, /proc and /sys.
IN_ROOT_PACKAGES=(util-linux mount)
# The suite in every build, the package's manual pages and lintian's verdict
# on it, and the archives unpacked.
TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" clang libclang-rt-dev libgtest-dev tmux valgrind man-db lintian unzip)
# The Windows build under Wine and the big-endian build under qemu-user;
# both compile GoogleTest from the sources in googletest.
TEST_PACKAGES+=(wine wine64 g++-s390x-linux-gnu qemu-user googletest)
# coverage.sh: the dev suite built with gcov's counts, which gcovr reads;
# for the Windows build, MinGW-w64's gcov and Wine.
COVERAGE_PACKAGES=(cmake ninja-build g++ libgtest-dev gcovr)
WINDOWS_COVERAGE_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest)
# The benchmark, bench/run.sh: it builds the Debian package as the package
# is built (dpkg-dev and file) and its floor, a C program (gcc), and
# measures its programs beside netcat-openbsd's nc -u.
BENCH_PACKAGES=(cmake ninja-build g++ gcc dpkg-dev file valgrind strace time hyperfine netcat-openbsd)
# The check runs the benchmark's quick mode too, and the sessions' check,
# each in a network namespace whose loopback ip (iproute2) brings up, and
# the coverage row: the packages of these that its list lacks join it.
for package in "${BENCH_PACKAGES[@]}" "${DEMO_PACKAGES[@]}" iproute2 "${COVERAGE_PACKAGES[@]}"; do
  [[ " ${TEST_PACKAGES[*]} " == *" $package "* ]] || TEST_PACKAGES+=("$package")
done
unset package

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

# Whether this user may run sudo: sudo runs without asking (sudo -n true),
# or the user is in a group that the usual sudoers files let in (Debian's
# sudo, Ubuntu's older admin, wheel elsewhere), who may need a password.
may_use_sudo() {
  command -v sudo >/dev/null &&
    { sudo -n true 2>/dev/null || id -nG | tr ' ' '\n' | grep -qxE 'sudo|admin|wheel'; }
}

# Stops with the exact line that installs what is missing, as it works for
# whoever runs it: root runs it as it stands, a user who may use sudo behind
# sudo; anyone else is told to run it as root, and, where sudo is installed,
# shown the sudo line too, since sudoers may let in a user outside those groups.
require_packages() {
  local missing line
  if ! command -v dpkg-query >/dev/null; then
    echo "This script checks its packages with dpkg; on this system, install the equivalents of: $*" >&2
    return 0
  fi
  missing=$(missing_packages "$@")
  if [ -n "$missing" ]; then
    line="apt-get update && apt-get install -y $missing"
    echo "Missing packages: $missing" >&2
    if [ "$(id -u)" -eq 0 ]; then
      echo "Install them with:" >&2
      echo "  $line" >&2
    elif may_use_sudo; then
      echo "Install them with:" >&2
      echo "  sudo sh -c '$line'" >&2
    else
      echo "Installing them needs root; as root, run:" >&2
      echo "  $line" >&2
      if command -v sudo >/dev/null; then
        echo "or, if you may use sudo:" >&2
        echo "  sudo sh -c '$line'" >&2
      fi
    fi
    exit 1
  fi
}
