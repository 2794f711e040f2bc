// Entries to the record image: whatever standard input delivers, carddrop's
// line reads, text copies and age conversion give a 76-byte image in which
// each text ends with a zero byte inside its field and only zero bytes
// follow, holding the entries that the line rules give.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "console.h"
#include "customer_record.h"
#include "entries.h"
#include "models.h"

namespace {

void Check(bool property)
{
    if (!property) {
        std::abort();
    }
}

// A text field: a zero byte inside it, and only zero bytes after the first.
bool WellFormed(const char* field, std::size_t width)
{
    const char* const end = field + width;
    const char* const zero = std::find(field, end, '\0');
    return zero != end && std::all_of(zero, end, [](char byte) { return byte == '\0'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // A fresh process: standard input holds the bytes, inputLine is empty.
    // The line read takes standard input through C stdio, so stdin itself
    // is aimed at the bytes for the run.
    std::string bytes = input;
    FILE* const typed = size > 0 ? fmemopen(bytes.data(), bytes.size(), "r") : std::fopen("/dev/null", "r");
    Check(typed != nullptr);
    FILE* const keyboard = stdin;
    stdin = typed;
    std::ostringstream shown;
    std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
    std::cin.clear();
    inputLine.clear();

    CustomerRecord record{};
    ReadEntries(record);

    std::cout.rdbuf(console);
    stdin = keyboard;
    std::fclose(typed);
    std::cin.clear();

    static_assert(sizeof record == 76);
    Check(WellFormed(record.name, sizeof record.name));
    Check(WellFormed(record.address, sizeof record.address));
    Check(record.tail[0] == '\0' && record.tail[1] == '\0');

    const models::Entries entries = models::EntriesOf(input);
    const std::string image(reinterpret_cast<const char*>(&record), sizeof record);
    Check(image == models::ImageOf(entries, AgeFromEntry(entries.age)));
    return 0;
}
