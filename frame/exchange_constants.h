// The constants of every exchange, for the frame's sockets steps and for the
// console's texts that name them.
#pragma once

#include <cstddef>
#include <cstdint>

// The UDP port of every exchange.
inline constexpr std::uint16_t MESSAGE_PORT = 8007;

// The address of every exchange, in this host's byte order: this computer's
// loopback address, 127.0.0.1, which the senders aim at and the receivers
// bind.
inline constexpr std::uint32_t MESSAGE_ADDRESS = 0x7f000001;

// The largest payload one IPv4 UDP datagram can carry.
inline constexpr std::size_t LARGEST_DATAGRAM = 65507;
