// A stand-in for Windows' sockets library, ws2_32.dll, built by the Windows
// build for the tests of its programs' failure paths. It exports the nine
// calls that the programs import by name, with the library's own
// declarations, and fails the one that the environment variable
// DROPCATCH_FAILING_CALL names (WSAStartup, socket, sendto, ...). Every other
// call succeeds and does nothing: no socket is made and no datagram goes
// anywhere. Placed beside a copy of a program and loaded in place of the
// system's library (Wine's WINEDLLOVERRIDES naming ws2_32=n), it takes the
// program itself down the path that the POSIX tests reach through the
// failing start-up (failing_startup.cpp), a descriptor limit or a network
// without its loopback. As the failing start-up does, it marks on standard
// error the release of a library that never started, where the programs
// themselves write nothing.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "byte_order.h"

// The calls defined here are the DLL's exports.
#define WINSOCK_API_LINKAGE __declspec(dllexport)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>

namespace {

// The calls it offers, any one of which a test may name.
constexpr const char* CALLS[] = {"WSAStartup", "WSACleanup", "socket", "bind", "sendto",
                                 "recvfrom", "closesocket"};

// The handle of the socket it hands out: neither 0, which the programs take
// as no socket, nor INVALID_SOCKET.
constexpr SOCKET STAND_IN_SOCKET = 4;

bool started = false;

const char* FailingCall()
{
    const char* named = std::getenv("DROPCATCH_FAILING_CALL");
    return named != nullptr ? named : "";
}

bool Fails(const char* call)
{
    return std::strcmp(FailingCall(), call) == 0;
}

}  // namespace

int WSAAPI WSAStartup(WORD requested, LPWSADATA startupRecord)
{
    // A name that is none of the calls would let every call succeed; the
    // test that gave it is told.
    const char* named = FailingCall();
    if (std::none_of(std::begin(CALLS), std::end(CALLS),
                     [named](const char* call) { return std::strcmp(call, named) == 0; })) {
        std::fprintf(stderr, "stand-in: DROPCATCH_FAILING_CALL=%s names none of its calls\n", named);
    }
    if (Fails("WSAStartup")) {
        return WSAVERNOTSUPPORTED;
    }
    *startupRecord = {};
    startupRecord->wVersion = requested;
    startupRecord->wHighVersion = MAKEWORD(2, 2);
    started = true;
    return 0;
}

int WSAAPI WSACleanup()
{
    if (!started) {
        std::fputs("stand-in: WSACleanup\n", stderr);
        return SOCKET_ERROR;
    }
    return Fails("WSACleanup") ? SOCKET_ERROR : 0;
}

SOCKET WSAAPI socket(int, int, int)
{
    return Fails("socket") ? INVALID_SOCKET : STAND_IN_SOCKET;
}

int WSAAPI bind(SOCKET, const sockaddr*, int)
{
    return Fails("bind") ? SOCKET_ERROR : 0;
}

int WSAAPI sendto(SOCKET, const char*, int length, int, const sockaddr*, int)
{
    return Fails("sendto") ? SOCKET_ERROR : length;
}

// An empty datagram, where it succeeds.
int WSAAPI recvfrom(SOCKET, char*, int, int, sockaddr*, int*)
{
    return Fails("recvfrom") ? SOCKET_ERROR : 0;
}

int WSAAPI closesocket(SOCKET)
{
    return Fails("closesocket") ? SOCKET_ERROR : 0;
}

u_short WSAAPI htons(u_short value)
{
    return InByteOrder<std::endian::big>(value);
}

u_long WSAAPI htonl(u_long value)
{
    return InByteOrder<std::endian::big>(value);
}
