// Windows Sockets 2 on POSIX systems: the types, constants and the nine
// operations the programs call, with the meaning the programs rely on.
//
// The names and values are those of Windows Sockets, not of the host: an
// AF_INET here is Windows' 2 and a sockaddr_in has Windows' 16-byte layout.
// The operations translate to the host's BSD sockets in bsd_sockets.cpp, so
// this header pulls in no system socket header and the programs never see
// two meanings of the same name.
//
// Only what the programs use is offered: blocking IPv4 UDP sockets, flags 0,
// and receives that do not ask for the sender's address. Anything else is
// refused with the operation's error value.
//
// It all lives in the namespace wsa, so that its functions and types
// (sockaddr, socket and the rest) never stand for the same global names as
// the host's. Its constants (AF_INET, SOCK_DGRAM, INADDR_LOOPBACK and the
// others) share their names with the host's macros, which a namespace does
// not keep apart: no file includes both this header and a system socket
// header. The layer's BSD side, bsd_sockets.cpp, includes the system's
// headers and not this one; wsa_sockets.cpp reaches it through
// bsd_sockets.h, which includes neither. sockets_interface.h brings the
// names in for the programs.
#pragma once

#include <bit>
#include <cstdint>

#include "byte_order.h"

namespace wsa {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using u_short = unsigned short;
using SOCKET = std::uintptr_t;

inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr std::uint32_t INADDR_LOOPBACK = 0x7f000001;

// WSAStartup's results for a version this layer does not offer, and for a
// start-up record that is not there.
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSAEFAULT = 10014;

// The start-up record. The layer fills in the version it grants.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
};

struct in_addr {
    std::uint32_t s_addr;  // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    u_short sin_family;
    u_short sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "an IPv4 address is passed with length 16");

constexpr WORD MAKEWORD(BYTE low, BYTE high)
{
    return static_cast<WORD>(low | (high << 8));
}

// Network byte order is big-endian.
constexpr u_short htons(u_short host)
{
    return InByteOrder<std::endian::big>(host);
}

// Windows' u_long is 32 bits wide; the host's may not be, so the layer says
// std::uint32_t where Windows says u_long.
constexpr std::uint32_t htonl(std::uint32_t host)
{
    return InByteOrder<std::endian::big>(host);
}

// Starts the library for a version of 2.0 or later, granting 2.2: 0 on
// success, WSAEFAULT for a null start-up record, WSAVERNOTSUPPORTED for an
// older request.
int WSAStartup(WORD versionRequested, WSADATA* startupRecord);

// Releases the library: 0, or SOCKET_ERROR when it was not started.
int WSACleanup();

// A blocking IPv4 UDP socket, or INVALID_SOCKET. Its handle is never 0, 1
// or 2: those are the standard streams on POSIX, and 0 means "no socket" to
// the programs.
SOCKET socket(int af, int type, int protocol);

// 0 on success; SOCKET_ERROR when the address cannot be taken, for instance
// while another socket holds the port.
int bind(SOCKET s, const sockaddr* name, int namelen);

// Sends len bytes as one datagram; returns len, or SOCKET_ERROR, for
// instance for a payload larger than the largest datagram.
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);

// Blocks until one datagram arrives and returns its length, 0 for an empty
// one. A datagram longer than len is SOCKET_ERROR, as WSAEMSGSIZE is on
// Windows: its first len bytes are in buf and the rest is discarded. Nothing
// is ever written past buf[len - 1]. from and fromlen must be null.
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);

// 0, or SOCKET_ERROR for a handle that is not an open socket of this layer.
int closesocket(SOCKET s);

}  // namespace wsa
