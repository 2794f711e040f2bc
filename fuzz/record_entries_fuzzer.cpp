// Entries to the record image: whatever standard input delivers, carddrop's
// line reads, text copies and age conversion give a record image in which
// each text ends with a zero byte inside its field and only zero bytes
// follow, holding the entries that the line rules give.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "line_input.h"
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
    // The line read takes standard input through std::cin, which reads a
    // stream of the target's own for the run.
    std::istringstream typed(input);
    std::ostringstream shown;
    std::streambuf* const keyboard = std::cin.rdbuf(typed.rdbuf());
    std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
    std::cin.clear();
    inputLine.clear();

    CustomerRecord record{};
    ReadEntries(record);

    std::cout.rdbuf(console);
    std::cin.rdbuf(keyboard);
    std::cin.clear();

    // Every text field of the image, as the model's fields place them, and
    // the bytes that no field holds.
    static_assert(sizeof record == models::layout::RECORD_SIZE);
    const std::string image(reinterpret_cast<const char*>(&record), sizeof record);
    for (const models::Field& field : models::FIELDS) {
        Check(field.number || WellFormed(image.data() + field.offset, field.width));
    }
    Check(image.substr(models::layout::TAIL_OFFSET, models::layout::TAIL_WIDTH) ==
          std::string(models::layout::TAIL_WIDTH, '\0'));

    Check(image == models::Sent(models::EntriesOf(input)));
    return 0;
}
