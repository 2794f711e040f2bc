#include "entries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "socket_frame.h"

namespace {

// Reads one entry's line into inputLine, whole. A line longer than any
// datagram carries ends the run, and what ReadLine left unread of it stays
// for the closing pause: such a line is no entry that was typed, and
// reading it to its end could take for ever.
void ReadEntry()
{
    if (!ReadLine(LARGEST_DATAGRAM)) {
        PrintLine("Exiting the program because an entry was longer than " + std::to_string(LARGEST_DATAGRAM) +
                  " bytes");
        CloseSocketAndExit(EXIT_FAILURE);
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
    PrintPrompt("Customer name:\t\t");
    ReadEntry();
    CopyText(record.name, sizeof record.name, "name");
    PrintPrompt("Customer address:\t");
    ReadEntry();
    CopyText(record.address, sizeof record.address, "address");
    PrintPrompt("Customer age:\t\t");
    ReadEntry();
    const EntryAge age = AgeFromEntry(inputLine);
    if (age.held) {
        PrintLine(std::string("(the age was held at its ") + (age.value > 0 ? "largest" : "smallest") + " value, " +
                  std::to_string(age.value) + ")");
    }
    record.age = ImageAge(age.value);
}

// strtoll reads as atoi does, and gives a number beyond its own range as
// its nearest limit, which lies beyond the age's too.
EntryAge AgeFromEntry(const std::string& entry)
{
    const long long number = std::strtoll(entry.c_str(), nullptr, 10);
    const auto age = static_cast<std::int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    return {age, age != number};
}
