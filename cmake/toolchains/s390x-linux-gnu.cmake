# Linux on s390x, a big-endian host, built with Debian's cross compiler and
# run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs every program and test of the build, loading the target's
# shared libraries, if a program needs any, from the cross toolchain's root.
# Without qemu-user the build still configures and builds; its tests then
# fail through a stand-in that names the package to install.
find_program(DROPCATCH_QEMU qemu-s390x)
if(DROPCATCH_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DROPCATCH_QEMU} -L ${CMAKE_FIND_ROOT_PATH})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/not_installed.sh qemu-s390x qemu-user --)
endif()
