// The constants of every exchange, for the frame's sockets steps and for the
// console's texts that name them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The UDP port of every exchange.
inline constexpr std::uint16_t MESSAGE_PORT = 8007;

// The decimal digits of a number, as text made when the program is built,
// so that the texts that name the port cost no conversion at run time.
template <std::uint32_t number>
constexpr auto DecimalDigits()
{
    constexpr std::size_t length = [] {
        std::size_t digits = 1;
        for (std::uint32_t rest = number; rest >= 10; rest /= 10) {
            ++digits;
        }
        return digits;
    }();
    std::array<char, length> digits{};
    std::uint32_t rest = number;
    for (std::size_t at = length; at-- > 0; rest /= 10) {
        digits[at] = static_cast<char>('0' + rest % 10);
    }
    return digits;
}

// MESSAGE_PORT in decimal.
inline constexpr auto MESSAGE_PORT_DIGITS = DecimalDigits<MESSAGE_PORT>();
inline constexpr std::string_view MESSAGE_PORT_TEXT(MESSAGE_PORT_DIGITS.data(), MESSAGE_PORT_DIGITS.size());

// The address of every exchange, in this host's byte order: this computer's
// loopback address, 127.0.0.1, which the senders aim at and the receivers
// bind.
inline constexpr std::uint32_t MESSAGE_ADDRESS = 0x7f000001;

// The largest payload one IPv4 UDP datagram can carry.
inline constexpr std::size_t LARGEST_DATAGRAM = 65507;
