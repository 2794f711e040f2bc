#!/usr/bin/env bash
# Builds the three release artifacts into dist/, each from its own build:
#   dropcatch_<version>_<arch>.deb            the Debian package: programs linked
#                                             dynamically, with the flags dpkg-buildflags
#                                             gives, and their manual pages
#   dropcatch-<version>-linux-x86_64.tar.gz   the four programs, linked statically
#   dropcatch-<version>-windows-x86_64.zip    the four .exe files, needing only
#                                             Windows' own DLLs
# Each archive also holds the licence and a short README. The version is the
# project's, from CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
require_packages "${PACKAGE_PACKAGES[@]}"

rm -rf dist build/archives
mkdir -p dist build/archives

# The package is built as Debian builds its own: the deb preset's build type
# None leaves dpkg-buildflags' flags alone in force.
echo "== Debian package"
cmake --workflow --preset package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/deb/CMakeCache.txt)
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

# Packs a folder of build/archives in a reproducible order, owned by root,
# with the times of the last commit.
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
pack_tar() {
  tar -C build/archives --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$1" |
    gzip -9 -n >"dist/$1.tar.gz"
}
pack_zip() {
  find "build/archives/$1" -exec touch -h -d "@$stamp" {} +
  (cd build/archives && zip -q -X -r -9 "../../dist/$1.zip" "$1")
}

echo "== Linux archive"
cmake --workflow --preset release
cmake --install build/release --prefix build/archives/linux-stage --strip
name=dropcatch-$version-linux-$(uname -m)
mkdir "build/archives/$name"
cp build/archives/linux-stage/bin/* "build/archives/$name/"
require_static "build/archives/$name"/*
cp LICENSE "build/archives/$name/LICENSE"
sed "s/@VERSION@/$version/" packaging/README.linux >"build/archives/$name/README"
pack_tar "$name"

# The Windows archive's texts have the line ends of Windows, CR LF.
echo "== Windows archive"
cmake --workflow --preset windows-release
cmake --install build/windows-release --prefix build/archives/windows-stage --strip
name=dropcatch-$version-windows-x86_64
mkdir "build/archives/$name"
cp build/archives/windows-stage/bin/*.exe "build/archives/$name/"
require_system_dlls "build/archives/$name"/*.exe
sed 's/$/\r/' LICENSE >"build/archives/$name/LICENSE.txt"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/README.windows >"build/archives/$name/README.txt"
pack_zip "$name"

ls -l dist
