// Models of what the programs must do, written from their console and wire
// formats and independent of the programs' own code: the tests and the fuzz
// targets compare the programs with them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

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
inline constexpr std::size_t TAIL_OFFSET = 74;
inline constexpr std::size_t TAIL_WIDTH = 2;
inline constexpr std::size_t RECORD_SIZE = 76;
// The longest datagram that textcatch takes and shows.
inline constexpr std::size_t LONGEST_TEXT = 99;
// The largest payload of one IPv4 UDP datagram: the longest line textdrop
// sends and the longest entry line carddrop takes.
inline constexpr std::size_t LARGEST_DATAGRAM = 65507;
}  // namespace layout

// A customer record by its fields, each held as text: as the entries typed
// into carddrop, as the fields of an image, or as cardcatch shows them. A
// number field's text stands for the number that carddrop reads from it.
// Every field defaults to the sample record, so that a test names only the
// fields it is about: Record{.age = "-1"}.
struct Record {
    std::string name = "Ann";
    std::string address = "1 Main St";
    std::string age = "42";

    bool operator==(const Record&) const = default;
};

// carddrop's entry fields, in the order in which it asks for them: the
// record's member, the word its notes use for it, carddrop's prompt for it,
// the label cardcatch shows before it, and where the image holds it.
struct Field {
    std::string Record::* entry;
    std::string_view key;
    std::string_view prompt;
    std::string_view label;
    std::size_t offset;
    std::size_t width;
    bool number = false;  // a signed 32-bit integer, least significant byte first
};

inline const Field FIELDS[] = {
    {.entry = &Record::name, .key = "name", .prompt = "Customer name:\t\t", .label = "Customer name:\t\t",
     .offset = layout::NAME_OFFSET, .width = layout::NAME_WIDTH},
    {.entry = &Record::address, .key = "address", .prompt = "Customer address:\t", .label = "Customer address:\t",
     .offset = layout::ADDRESS_OFFSET, .width = layout::ADDRESS_WIDTH},
    {.entry = &Record::age, .key = "age", .prompt = "Customer age:\t\t", .label = "Customer age:\t\t",
     .offset = layout::AGE_OFFSET, .width = layout::AGE_WIDTH, .number = true},
};

// The field that holds a member of the record.
inline const Field& FieldOf(std::string Record::* entry)
{
    for (const Field& field : FIELDS) {
        if (field.entry == entry) {
            return field;
        }
    }
    std::abort();  // a member that FIELDS leaves out
}

// Every field empty: the entries of empty lines, or a record image of zero
// bytes.
inline Record Cleared()
{
    Record record;
    for (const Field& field : FIELDS) {
        record.*field.entry = "";
    }
    return record;
}

// The text a run of bytes holds: its bytes up to the first zero byte.
inline std::string UpToZero(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// The number carddrop reads from an entry, as atoi reads it (white space, a
// sign, decimal digits, up to the first zero byte; 0 where there is none),
// held at the nearest limit of a signed 32-bit integer beyond one; and
// whether it was held.
struct Number {
    std::int32_t value;
    bool held;
};

inline Number NumberOf(const std::string& entry)
{
    const std::string text = UpToZero(entry);
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    at = at == std::string::npos ? text.size() : at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    // The digits' value, stopped just beyond the range on either side: at
    // the magnitude of one less than the smallest value, which is beyond the
    // largest too.
    constexpr long long BEYOND = -(INT32_MIN - 1LL);
    long long magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), BEYOND);
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        return {INT32_MAX, true};
    }
    if (value < INT32_MIN) {
        return {INT32_MIN, true};
    }
    return {static_cast<std::int32_t>(value), false};
}

// carddrop's standard input for the entries: each in the order of its
// fields, each ended by lineEnd.
inline std::string Input(const Record& entries, std::string_view lineEnd = "\n")
{
    std::string input;
    for (const Field& field : FIELDS) {
        input += entries.*field.entry;
        input += lineEnd;
    }
    return input;
}

// An input that ends with the last field's entry and lineEnd, which may be
// empty: the entries before it each on a line of its own, and none after.
inline std::string InputThrough(const Record& entries, const Field& last, std::string_view lineEnd)
{
    std::string input;
    for (const Field& field : FIELDS) {
        input += entries.*field.entry;
        if (&field == &last) {
            return input += lineEnd;
        }
        input += '\n';
    }
    return input;
}

// The image of a record whose fields hold these: each text at its offset,
// no more of it than its field holds, zero bytes after it; each number least
// significant byte first; zero bytes where no field is.
inline std::string Image(const Record& fields)
{
    std::string image(layout::RECORD_SIZE, '\0');
    for (const Field& field : FIELDS) {
        const std::string& value = fields.*field.entry;
        if (field.number) {
            const auto bits = static_cast<std::uint32_t>(NumberOf(value).value);
            for (std::size_t i = 0; i < field.width; ++i) {
                image[field.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
            }
        } else {
            image.replace(field.offset, std::min(value.size(), field.width), value, 0, field.width);
        }
    }
    return image;
}

// What carddrop keeps of its entries: each text up to its first zero byte,
// cut to its field less one byte, which holds the zero byte after it.
inline Record Kept(const Record& entries)
{
    Record kept = entries;
    for (const Field& field : FIELDS) {
        if (!field.number) {
            kept.*field.entry = UpToZero(entries.*field.entry).substr(0, field.width - 1);
        }
    }
    return kept;
}

// The image carddrop sends for its entries.
inline std::string Sent(const Record& entries)
{
    return Image(Kept(entries));
}

// The note carddrop writes after a field's prompt for its entry: a text cut
// to its field, a number held at a limit; or nothing.
inline std::string NoteOf(const Field& field, const std::string& entry)
{
    const std::string key(field.key);
    if (field.number) {
        const Number number = NumberOf(entry);
        return number.held ? "(the " + key + " was held at its " + (number.value > 0 ? "largest" : "smallest") +
                                 " value, " + std::to_string(number.value) + ")\n"
                           : "";
    }
    const std::size_t longest = field.width - 1;
    return UpToZero(entry).size() > longest
               ? "(the " + key + " was cut to its first " + std::to_string(longest) + " bytes)\n"
               : "";
}

// carddrop's prompts for the fields before the one at before, each with the
// note on its entry, as they show when no console echoes the entries.
inline std::string PromptsBefore(const Record& entries, const Field* before)
{
    std::string prompts;
    for (const Field* field = std::begin(FIELDS); field != before; ++field) {
        prompts += field->prompt;
        prompts += NoteOf(*field, entries.*field->entry);
    }
    return prompts;
}

// carddrop's prompt run for all of its entries: every prompt with its note,
// then the empty line after the entries.
inline std::string Prompts(const Record& entries)
{
    return PromptsBefore(entries, std::end(FIELDS)) + "\n";
}

// The value cardcatch shows for a field that holds these: a text as it is,
// a number in decimal.
inline std::string ValueShown(const Field& field, const Record& fields)
{
    const std::string& value = fields.*field.entry;
    return field.number ? std::to_string(NumberOf(value).value) : value;
}

// What cardcatch shows for a record, between the waiting line and the
// closing lines.
inline std::string Shown(const Record& fields)
{
    std::string shown = "Message received\n\n";
    for (const Field& field : FIELDS) {
        shown += std::string(field.label) + ValueShown(field, fields) + "\n";
    }
    return shown + "\n";
}

// The fields that cardcatch reads from a datagram no longer than a record:
// the record is zero wherever the datagram does not reach, and each text
// ends at its first zero byte or its field's end.
inline Record FieldsIn(const std::string& datagram)
{
    const std::string image = datagram + std::string(layout::RECORD_SIZE - datagram.size(), '\0');
    Record fields;
    for (const Field& field : FIELDS) {
        if (field.number) {
            std::uint32_t bits = 0;
            for (std::size_t i = field.width; i-- > 0;) {
                bits = (bits << 8) | static_cast<unsigned char>(image[field.offset + i]);
            }
            fields.*field.entry = std::to_string(static_cast<std::int32_t>(bits));
        } else {
            fields.*field.entry = UpToZero(image.substr(field.offset, field.width));
        }
    }
    return fields;
}

// What cardcatch shows for a datagram no longer than a record.
inline std::string ShownFor(const std::string& datagram)
{
    return Shown(FieldsIn(datagram));
}

// The lines of a record's fields as a terminal shows them, after the text
// that its console shows before each: &Field::prompt on carddrop's console
// with the entries echoed, &Field::label on cardcatch's. Each line is that
// text and the value, with its tabs expanded to stops every 8 columns.
inline std::string ScreenLines(const Record& fields, std::string_view Field::* before)
{
    std::string lines;
    for (const Field& field : FIELDS) {
        for (const char byte : std::string(field.*before) + ValueShown(field, fields)) {
            if (byte != '\t') {
                lines += byte;
                continue;
            }
            const std::size_t column = lines.size() - (lines.rfind('\n') + 1);
            lines.append(8 - column % 8, ' ');
        }
        lines += '\n';
    }
    return lines;
}

// carddrop's entries from its standard input: lines as std::getline reads
// them, with a carriage return before a line feed dropped; the entries that
// the input ends before are empty. Where a Ctrl-Z byte ends input (Windows'
// text mode), the input ends at the first one.
inline Record EntriesOf(const std::string& whole, bool controlZEndsInput = false)
{
    const std::string input = controlZEndsInput ? whole.substr(0, whole.find('\x1a')) : whole;
    Record entries = Cleared();
    std::size_t next = 0;
    for (const Field& field : FIELDS) {
        if (next > input.size()) {
            break;
        }
        std::string& line = entries.*field.entry;
        const std::size_t feed = input.find('\n', next);
        if (feed == std::string::npos) {
            line = input.substr(next);
            next = input.size() + 1;
        } else {
            line = input.substr(next, feed - next);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            next = feed + 1;
        }
    }
    return entries;
}

}  // namespace models
