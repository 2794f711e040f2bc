// The customer record that carddrop sends and cardcatch receives. Its 76-byte
// memory image is the whole datagram: no header, tag, length or checksum.
// Both programs are built from this one declaration, so they always agree.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

struct CustomerRecord {
    char name[20];       // offset 0: zero-terminated text
    std::int32_t age;    // offset 20: least significant byte first
    char address[50];    // offset 24: zero-terminated text
    char tail[2];        // offset 74: always zero, rounds the size up to 4
};

static_assert(offsetof(CustomerRecord, name) == 0);
static_assert(offsetof(CustomerRecord, age) == 20);
static_assert(offsetof(CustomerRecord, address) == 24);
static_assert(offsetof(CustomerRecord, tail) == 74);
static_assert(sizeof(CustomerRecord) == 76);

// The image carries the age least significant byte first on every host. That
// is the memory order of a little-endian host already; on a big-endian host
// the bytes are swapped as the field is written and again as it is read.
constexpr std::int32_t ImageOrder(std::int32_t age)
{
    if constexpr (std::endian::native == std::endian::little) {
        return age;
    }
    const auto bits = static_cast<std::uint32_t>(age);
    return static_cast<std::int32_t>((bits >> 24) | ((bits >> 8) & 0x0000ff00) | ((bits << 8) & 0x00ff0000) |
                                     (bits << 24));
}
