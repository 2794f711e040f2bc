#!/usr/bin/env bash
# Runs a command in a Debian root made by mmdebstrap, as a newcomer runs it
# there: as USER, from FOLDER, with only HOME, USER, TERM and PATH set, and
# with /dev, /proc and /sys mounted in a mount namespace of its own, which
# goes with the command. Run it as root on the host:
#   scripts/in-root.sh ROOT USER FOLDER COMMAND
# docs/tests.md says how its fresh-root figures are measured with it.
set -eu
if [ "$#" -ne 4 ]; then
  echo "usage: $0 ROOT USER FOLDER COMMAND" >&2
  exit 2
fi
if [ -z "${IN_ROOT_NAMESPACE:-}" ]; then
  # Sourced from beside this script: ROOT may be a path relative to the
  # caller's folder, which stays the current one.
  . "$(dirname "$0")/packages.sh"
  require_packages "${IN_ROOT_PACKAGES[@]}"
  IN_ROOT_NAMESPACE=1 exec unshare -m "$0" "$@"
fi
root=$1 user=$2 folder=$3 command=$4
entry=$(grep "^$user:" "$root/etc/passwd") || { echo "$0: no user $user in $root" >&2; exit 2; }
ids=$(echo "$entry" | cut -d: -f3,4)
home=$(echo "$entry" | cut -d: -f6)
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
# The folder and the command reach the shell inside as its arguments, so
# that a folder whose name has spaces or quotes stays whole.
exec chroot --userspec="$ids" "$root" \
  env -i HOME="$home" USER="$user" TERM="${TERM:-xterm}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  sh -c 'cd "$1" && eval "$2"' in-root "$folder" "$command"
