// The customer record that carddrop sends and cardcatch receives. Its memory
// image, sizeof(CustomerRecord) bytes, is the whole datagram: no header, tag,
// length or checksum.
// Both programs are built from this one declaration, so they always agree.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_order.h"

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

// The image carries the age least significant byte first on every host:
// ImageAge gives the field's value for an age of this host, HostAge the age
// that a received field holds. On a little-endian host both leave it as it
// is; on a big-endian one both swap its bytes.
constexpr std::int32_t ImageAge(std::int32_t hostAge)
{
    return static_cast<std::int32_t>(InByteOrder<std::endian::little>(static_cast<std::uint32_t>(hostAge)));
}

constexpr std::int32_t HostAge(std::int32_t imageAge)
{
    return ImageAge(imageAge);
}
