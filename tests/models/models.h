// Models of what the programs must do, written from their console and wire
// formats and independent of the programs' own code: the tests and the fuzz
// targets compare the programs with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace models {

// The wire formats as the tests know them, written apart from the programs'
// declarations; record_image_test.cpp holds them against those. Every test
// datagram or entry at a limit is written from these, so that a changed
// limit changes the test with it.
namespace layout {
// The customer record: name, age (least significant byte first), address,
// two bytes of padding.
inline constexpr std::size_t NAME_OFFSET = 0;
inline constexpr std::size_t NAME_WIDTH = 20;
inline constexpr std::size_t AGE_OFFSET = 20;
inline constexpr std::size_t AGE_WIDTH = 4;
inline constexpr std::size_t ADDRESS_OFFSET = 24;
inline constexpr std::size_t ADDRESS_WIDTH = 50;
inline constexpr std::size_t RECORD_SIZE = 76;
// The longest text that a field keeps: its width less the zero byte.
inline constexpr std::size_t LONGEST_NAME = NAME_WIDTH - 1;
inline constexpr std::size_t LONGEST_ADDRESS = ADDRESS_WIDTH - 1;
// The longest datagram that textcatch takes and shows.
inline constexpr std::size_t LONGEST_TEXT = 99;
}  // namespace layout

// The text a run of bytes holds: its bytes up to the first zero byte.
inline std::string UpToZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// The record's image as the record pair puts it on the wire, assembled byte
// by byte: the name, the age least significant byte first, the address.
inline std::string Image(const std::string& name, std::int32_t age, const std::string& address)
{
    std::string image(layout::RECORD_SIZE, '\0');
    image.replace(layout::NAME_OFFSET, name.size(), name);
    const auto bits = static_cast<std::uint32_t>(age);
    for (std::size_t i = 0; i < layout::AGE_WIDTH; ++i) {
        image[layout::AGE_OFFSET + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    image.replace(layout::ADDRESS_OFFSET, address.size(), address);
    return image;
}

// What cardcatch shows for a record, between the waiting line and the
// closing lines.
inline std::string Shown(const std::string& name, const std::string& address, const std::string& age)
{
    return "Message received\n\nCustomer name:\t\t" + name + "\nCustomer address:\t" + address +
           "\nCustomer age:\t\t" + age + "\n\n";
}

// What cardcatch shows for a datagram no longer than a record: the record
// is zero wherever the datagram does not reach.
inline std::string ShownFor(const std::string& datagram)
{
    const std::string record = datagram + std::string(layout::RECORD_SIZE - datagram.size(), '\0');
    std::uint32_t age = 0;
    for (std::size_t i = layout::AGE_WIDTH; i-- > 0;) {
        age = (age << 8) | static_cast<unsigned char>(record[layout::AGE_OFFSET + i]);
    }
    return Shown(UpToZero(record.substr(layout::NAME_OFFSET, layout::NAME_WIDTH)),
                 UpToZero(record.substr(layout::ADDRESS_OFFSET, layout::ADDRESS_WIDTH)),
                 std::to_string(static_cast<std::int32_t>(age)));
}

// carddrop's three entries from its standard input: lines as std::getline
// reads them, with a carriage return before a line feed dropped; the
// entries that the input ends before are empty. Where a Ctrl-Z byte ends
// input (Windows' text mode), the input ends at the first one.
struct Entries {
    std::string name, address, age;
};

inline Entries EntriesOf(const std::string& whole, bool controlZEndsInput = false)
{
    const std::string input = controlZEndsInput ? whole.substr(0, whole.find('\x1a')) : whole;
    Entries entries;
    std::string* const lines[] = {&entries.name, &entries.address, &entries.age};
    std::size_t next = 0;
    for (std::string* line : lines) {
        if (next > input.size()) {
            break;
        }
        const std::size_t feed = input.find('\n', next);
        if (feed == std::string::npos) {
            *line = input.substr(next);
            next = input.size() + 1;
        } else {
            *line = input.substr(next, feed - next);
            if (!line->empty() && line->back() == '\r') {
                line->pop_back();
            }
            next = feed + 1;
        }
    }
    return entries;
}

// The image carddrop sends for its entries, given the age they convert to:
// each text up to its first zero byte, cut to its field less one byte.
inline std::string ImageOf(const Entries& entries, std::int32_t age)
{
    return Image(UpToZero(entries.name).substr(0, layout::LONGEST_NAME), age,
                 UpToZero(entries.address).substr(0, layout::LONGEST_ADDRESS));
}

}  // namespace models
