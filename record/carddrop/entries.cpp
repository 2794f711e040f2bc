#include "entries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"

namespace {

// How much of the age's line is read: a terminal delivers no longer line,
// and it leaves room for any number a record holds behind leading blanks.
constexpr std::size_t AGE_ENTRY_LIMIT = 4096;

// Reads one entry's line, keeping at most limit bytes of it; the rest of a
// longer line is read and dropped, so that it never becomes the next entry.
void ReadEntry(std::size_t limit)
{
    if (!ReadLine(limit)) {
        SkipRestOfLine();
    }
}

// Copies inputLine into a text field: its bytes up to its end or to a zero
// byte inside it, at most the field's width less one, then a zero byte. The
// rest of the field stays zero. Says so when the text had to be cut.
void CopyText(char* field, std::size_t width, const char* fieldName)
{
    const std::size_t length = std::strlen(inputLine.c_str());
    const std::size_t kept = std::min(length, width - 1);
    std::memcpy(field, inputLine.data(), kept);
    field[kept] = '\0';
    if (kept < length) {
        PrintLine(std::string("(the ") + fieldName + " was cut to its first " + std::to_string(kept) + " bytes)");
    }
}

}  // namespace

void ReadEntries(CustomerRecord& record)
{
    // A text field's width is enough of its line: one byte more than the
    // field keeps tells that the text was longer.
    PrintPrompt("Customer name:\t\t");
    ReadEntry(sizeof record.name);
    CopyText(record.name, sizeof record.name, "name");
    PrintPrompt("Customer address:\t");
    ReadEntry(sizeof record.address);
    CopyText(record.address, sizeof record.address, "address");
    PrintPrompt("Customer age:\t\t");
    ReadEntry(AGE_ENTRY_LIMIT);
    const std::int32_t age = AgeFromEntry(inputLine);
    if (age != std::strtoll(inputLine.c_str(), nullptr, 10)) {
        PrintLine(std::string("(the age was held at its ") + (age > 0 ? "largest" : "smallest") + " value, " +
                  std::to_string(age) + ")");
    }
    record.age = ImageAge(age);
}

std::int32_t AgeFromEntry(const std::string& entry)
{
    const long long value = std::strtoll(entry.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
