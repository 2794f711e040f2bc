// The constants of every exchange, for the frame's sockets steps and for the
// console's texts that name them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The UDP port of every exchange.
inline constexpr std::uint16_t MESSAGE_PORT = 8007;

// The address of every exchange, in this host's byte order: this computer's
// loopback address, 127.0.0.1, which the senders aim at and the receivers
// bind.
inline constexpr std::uint32_t MESSAGE_ADDRESS = 0x7f000001;

// MESSAGE_ADDRESS in its dotted form, as the answer to --help names it.
inline std::string DottedAddress()
{
    return std::to_string(MESSAGE_ADDRESS >> 24) + "." + std::to_string((MESSAGE_ADDRESS >> 16) & 0xff) + "." +
           std::to_string((MESSAGE_ADDRESS >> 8) & 0xff) + "." + std::to_string(MESSAGE_ADDRESS & 0xff);
}

// The largest payload one IPv4 UDP datagram can carry.
inline constexpr std::size_t LARGEST_DATAGRAM = 65507;
