// The sockets interface the programs are written against: Windows Sockets 2.
//
// This header is the one place where the platform's sockets are chosen. A
// Windows build uses the real library (winsock2.h, linked from ws2_32);
// every other system uses the thin layer in posix/, which gives the same
// calls the same meaning on top of BSD sockets. The console's differences
// are in console_platform.h, which only console.cpp and line_input.cpp
// include; nothing else in the programs depends on the platform.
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

// The names of the layer that the programs use, as Windows declares them.
using wsa::SOCKET;
using wsa::u_short;
using wsa::WSADATA;
using wsa::sockaddr;
using wsa::sockaddr_in;
using wsa::AF_INET;
using wsa::SOCK_DGRAM;
using wsa::INADDR_LOOPBACK;
using wsa::INVALID_SOCKET;
using wsa::SOCKET_ERROR;
using wsa::MAKEWORD;
using wsa::htons;
using wsa::htonl;
using wsa::WSAStartup;
using wsa::WSACleanup;
using wsa::socket;
using wsa::bind;
using wsa::sendto;
using wsa::recvfrom;
using wsa::closesocket;
#endif
