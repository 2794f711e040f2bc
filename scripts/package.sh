#!/usr/bin/env bash
# Builds the three release artifacts into dist/, each from its own build:
#   dropcatch_<version>_<arch>.deb            the Debian package: programs linked
#                                             dynamically, with the flags dpkg-buildflags
#                                             gives, and their manual pages
#   dropcatch-<version>-linux-x86_64.tar.gz   the four programs, linked statically
#   dropcatch-<version>-windows-x86_64.zip    the four .exe files, needing only
#                                             Windows' own DLLs
# Each archive also holds the licence and a short README. The version is the
# changelog's latest entry, which configuring holds to be the project's.
#
# CPack makes the package; the build installs each archive's files in their
# layout (the component archive), and this script packs them itself, so that
# all three are the same bytes from any clone (docs/packaging.md says how).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${PACKAGE_PACKAGES[@]}"

# The folders that the installs create, and the files CPack makes of the
# package's parts, take their modes from the umask.
umask 022
rm -rf dist build/archives
mkdir -p dist build/archives
# Exported for all that packs: CPack, and binutils' strip, which stamps each
# .exe anew with the time it runs unless SOURCE_DATE_EPOCH gives one.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -STimestamp)}
export SOURCE_DATE_EPOCH

# The package is built as Debian builds its own: the deb preset's build type
# None leaves dpkg-buildflags' flags alone in force.
echo "== Debian package"
cmake --workflow --preset package
# The version as the changelog's latest entry gives it, which configuring
# has held to be the project's.
version=$(dpkg-parsechangelog -l packaging/changelog -SVersion)
deb=dropcatch_${version}_$(dpkg --print-architecture).deb
cp "build/deb/$deb" dist/

# Fails unless every file named is a statically linked executable.
require_static() {
  local program
  for program in "$@"; do
    if ! file -b "$program" | grep -q 'statically linked'; then
      echo "$program is not linked statically: $(file -b "$program")" >&2
      exit 1
    fi
  done
}

# Fails unless every .exe named imports DLLs of Windows itself only.
require_system_dlls() {
  local program dll
  for program in "$@"; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p'); do
      case "${dll,,}" in
        kernel32.dll | msvcrt.dll | ws2_32.dll) ;;
        *) echo "$program needs $dll, which Windows does not bring" >&2; exit 1 ;;
      esac
    done
  done
}

# Installs a build's archive component, stripped, into the folder
# build/archives/NAME: the folder at the top of the archive.
stage() {
  cmake --install "build/$1" --component archive --strip --prefix "build/archives/$2"
}

# Packs the folder build/archives/NAME into dist/: the folder first, then its
# files in the order of their names' bytes, owned by root, every time the
# release's. The zip holds no owner and no time but its own field's, written
# in UTC.
pack() {
  local name=$1 kind=$2
  find "build/archives/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (
    cd build/archives
    find "$name" -print0 | LC_ALL=C sort -z >"$name.list"
    if [ "$kind" = tar ]; then
      tar --null --no-recursion -T "$name.list" --owner=0 --group=0 --numeric-owner --format=gnu -cf - |
        gzip -9 -n >"../../dist/$name.tar.gz"
    else
      tr '\0' '\n' <"$name.list" | TZ=UTC0 zip -q -X -9 -@ "../../dist/$name.zip"
    fi
  )
}

echo "== Linux archive"
cmake --workflow --preset release
name=dropcatch-$version-linux-$(uname -m)
stage release "$name"
require_static "build/archives/$name"/*drop "build/archives/$name"/*catch
pack "$name" tar

echo "== Windows archive"
cmake --workflow --preset windows-release
name=dropcatch-$version-windows-x86_64
stage windows-release "$name"
require_system_dlls "build/archives/$name"/*.exe
pack "$name" zip

ls -l dist
