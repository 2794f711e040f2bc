// The sockets interface the programs are written against: Windows Sockets 2.
//
// This header is the one place where the platform's sockets are chosen. A
// Windows build uses the real library (winsock2.h, linked from ws2_32);
// every other system uses the thin layer in posix/, which gives the same
// calls the same meaning on top of BSD sockets. The console's differences
// are in console_platform.h; nothing else in the programs depends on the
// platform.
#pragma once

#ifdef _WIN32
// Keep windows.h, which winsock2.h includes, from defining min and max as
// macros over std::min and std::max (MinGW's C++ library may have said so
// already), and from pulling in the old winsock.h beside winsock2.h.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#else
#include "posix/wsa_layer.h"
#endif
