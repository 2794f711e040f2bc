// The host's BSD sockets, reached with plain types only, so that the
// Windows Sockets layer (wsa_sockets.cpp) and the system headers never meet
// in one translation unit: both declare socket, bind and sockaddr.
// Addresses and ports are passed as their four and two bytes in network
// byte order, as they lie in any sockaddr_in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bsd {

// A blocking IPv4 UDP socket on a descriptor above the standard streams, or -1.
int OpenUdpSocket();

// 0, or -1 when the address cannot be taken.
int BindIPv4(int descriptor, std::uint32_t address, std::uint16_t port);

// The byte count sent as one datagram, or -1.
long SendIPv4(int descriptor, const void* data, std::size_t length, std::uint32_t address, std::uint16_t port);

// Waits for one datagram and returns its length; -1 on failure and for a
// datagram longer than length, of which only the first length bytes are kept.
long ReceiveWhole(int descriptor, void* buffer, std::size_t length);

// 0, or -1.
int Close(int descriptor);

}  // namespace bsd
