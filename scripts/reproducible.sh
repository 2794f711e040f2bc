#!/usr/bin/env bash
# Checks that the three release artifacts are the same bytes however they are
# built: run as root, it builds them (scripts/package.sh) from two fresh
# clones of the commit checked out here, made one build apart:
#   1. root's own clone, in a folder whose name has a space, umask 022;
#   2. a clone that USER makes and owns, built by USER, umask 022;
#   3. the same clone built by USER, umask 027;
#   4. the same clone built by root, umask 027.
# Prints each artifact's SHA-256 in each build, one row per build, and ends
# with status 0 only when every build gave the same bytes. The clones are
# made in a fresh folder under /tmp (or TMPDIR), kept for a look and named at
# the end. USER needs no rights but its own; USER defaults to nobody.
#   scripts/reproducible.sh [USER]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
user=${1:-nobody}
if [ "$(id -u)" -ne 0 ]; then
  echo "reproducible.sh builds as root and as $user: run it as root" >&2
  exit 2
fi
require_packages "${REPRODUCIBLE_PACKAGES[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/dropcatch-reproducible.XXXXXX")
chmod 755 "$work"
# A bundle, since git refuses to clone a repository that another user owns.
git bundle create -q "$work/sources.bundle" HEAD
chmod 644 "$work/sources.bundle"

rows=()
# Builds the artifacts in a clone and adds a row of their sums.
#   build NAME CLONE UMASK [USER]
build() {
  local name=$1 clone=$2 mask=$3 as=${4-} log=$work/$1.log sums
  echo "== $name" >&2
  if [ -n "$as" ]; then
    runuser -u "$as" -- sh -c 'umask "$1" && cd "$2" && rm -rf build dist && exec scripts/package.sh' \
      package "$mask" "$clone" >"$log" 2>&1
  else
    (umask "$mask" && cd "$clone" && rm -rf build dist && exec scripts/package.sh) >"$log" 2>&1
  fi || { echo "$name failed: see $log" >&2; exit 1; }
  sums=$(cd "$clone/dist" && sha256sum -- * | sort -k 2)
  rows+=("$name"$'\n'"$sums")
}

git clone -q "$work/sources.bundle" "$work/root clone"
build "root's clone, as root, umask 022" "$work/root clone" 022

mkdir "$work/user"
chown "$user:" "$work/user"
runuser -u "$user" -- git clone -q "$work/sources.bundle" "$work/user/clone"
build "$user's clone, as $user, umask 022" "$work/user/clone" 022 "$user"
build "$user's clone, as $user, umask 027" "$work/user/clone" 027 "$user"
build "$user's clone, as root, umask 027" "$work/user/clone" 027

different=0
for row in "${rows[@]}"; do
  printf '%s\n' "$row"
  [ "$(tail -n +2 <<<"$row")" = "$(tail -n +2 <<<"${rows[0]}")" ] || different=1
done
echo "clones and logs in $work"
if [ "$different" -ne 0 ]; then
  echo "DIFFERENT: not every build gave the same bytes"
  exit 1
fi
echo "SAME: every build gave the same bytes"
