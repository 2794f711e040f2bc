// Models of what the programs must do, written from their console and wire
// formats and independent of the programs' own code: the tests and the fuzz
// targets compare the programs with them.
#pragma once

#include <cstdint>
#include <string>

namespace models {

// The text a run of bytes holds: its bytes up to the first zero byte.
inline std::string UpToZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// The 76-byte image as the record pair puts it on the wire, assembled byte
// by byte: name at 0, age at 20 least significant byte first, address at 24.
inline std::string Image(const std::string& name, std::int32_t age, const std::string& address)
{
    std::string image(76, '\0');
    image.replace(0, name.size(), name);
    const auto bits = static_cast<std::uint32_t>(age);
    for (int i = 0; i < 4; ++i) {
        image[20 + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    image.replace(24, address.size(), address);
    return image;
}

// What cardcatch shows for a record, between the waiting line and the
// closing lines.
inline std::string Shown(const std::string& name, const std::string& address, const std::string& age)
{
    return "Message received\n\nCustomer name:\t\t" + name + "\nCustomer address:\t" + address +
           "\nCustomer age:\t\t" + age + "\n\n";
}

// What cardcatch shows for a datagram of at most 76 bytes: the record is
// zero wherever the datagram does not reach.
inline std::string ShownFor(const std::string& datagram)
{
    const std::string record = datagram + std::string(76 - datagram.size(), '\0');
    std::uint32_t age = 0;
    for (int i = 3; i >= 0; --i) {
        age = (age << 8) | static_cast<unsigned char>(record[20 + i]);
    }
    return Shown(UpToZero(record.substr(0, 20)), UpToZero(record.substr(24, 50)),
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
    return Image(UpToZero(entries.name).substr(0, 19), age, UpToZero(entries.address).substr(0, 49));
}

}  // namespace models
