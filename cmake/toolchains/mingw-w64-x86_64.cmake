# 64-bit Windows, built with Debian's MinGW-w64 cross compiler and run under
# Wine. The programs then use the real Windows Sockets 2 (winsock2.h and
# ws2_32 of the toolchain), not the POSIX layer.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The compilers of the POSIX thread model: GoogleTest needs std::mutex, which
# the C++ library of the Win32 thread model does not have.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine runs every program and test of the build, in a prefix inside the build
# tree, so that no run reads or changes a person's own Wine setup. Its debug
# channels stay quiet: what a program writes to standard error is its own.
# Console programs need neither Wine's .NET nor its HTML engine, so the
# prefix is made without offering to install them; nor its menu builder,
# which would leave empty folders under ~/.config/menus and ~/.local/share.
#
# Wine starts each program with its address space laid out at random, and
# one start in a few thousand then finds the place that Windows' shared
# user data must have already taken ("failed to map the shared user data"):
# the program ends with status 1 before it runs. setarch -R starts Wine with
# the fixed layout, where that place is always free.
#
# Without Wine the build still configures and builds; its tests then fail
# through a stand-in that names the packages to install.
find_program(DROPCATCH_WINE wine)
set(DROPCATCH_WINE_ENVIRONMENT
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d)
if(DROPCATCH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env ${DROPCATCH_WINE_ENVIRONMENT} setarch -R ${DROPCATCH_WINE})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/not_installed.sh wine wine wine64 --)
endif()
