// Byte order, written once for both of its users: the POSIX sockets layer's
// network-order conversions and the customer record's little-endian age.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

// value with its bytes in the opposite order.
template <std::unsigned_integral Unsigned>
constexpr Unsigned ReversedBytes(Unsigned value)
{
    Unsigned reversed = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) {
        reversed = static_cast<Unsigned>((reversed << 8) | (value & 0xffu));
        value = static_cast<Unsigned>(value >> 8);
    }
    return reversed;
}

// A value of this host in the given byte order, or one in that order back
// in the host's: the same reordering both ways, nothing where the host's
// order is that order already.
template <std::endian order, std::unsigned_integral Unsigned>
constexpr Unsigned InByteOrder(Unsigned value)
{
    if constexpr (std::endian::native == order) {
        return value;
    } else {
        return ReversedBytes(value);
    }
}

static_assert(ReversedBytes(std::uint16_t{0x1234}) == 0x3412);
static_assert(ReversedBytes(std::uint32_t{0x7f000001}) == 0x0100007f);
