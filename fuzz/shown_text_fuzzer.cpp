// Received bytes to console text, in both receivers: whatever a datagram
// holds, what is shown is exactly what the console format says, and a text
// never shows past its buffer or field.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "customer_record.h"
#include "models.h"
#include "console.h"
#include "show_record.h"
#include "show_text.h"

namespace {

void Check(bool property)
{
    if (!property) {
        std::abort();
    }
}

// Runs one display step with standard output caught.
template <typename Step>
std::string Shown(Step step)
{
    std::ostringstream shown;
    std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
    step();
    std::cout.rdbuf(console);
    return shown.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string datagram(reinterpret_cast<const char*>(data), size);

    // textcatch: a receive puts a datagram of at most 99 bytes at the start
    // of its buffer and a zero byte after it. Whatever the rest of the
    // buffer holds, the text shows up to that zero byte or an earlier one.
    if (size <= MESSAGE_BUFFER_SIZE - 1) {
        char messageBuffer[MESSAGE_BUFFER_SIZE];
        std::memset(messageBuffer, 0x5a, sizeof messageBuffer);
        std::memcpy(messageBuffer, data, size);
        messageBuffer[size] = '\0';
        const std::string shown = Shown([&] { ShowText(messageBuffer); });
        Check(shown == "Message received:   " + models::UpToZero(datagram) + "\n");
    }

    // Even a buffer without a zero byte shows no byte past its end.
    if (size >= MESSAGE_BUFFER_SIZE) {
        char messageBuffer[MESSAGE_BUFFER_SIZE];
        std::memcpy(messageBuffer, data, sizeof messageBuffer);
        const std::string shown = Shown([&] { ShowText(messageBuffer); });
        Check(shown == "Message received:   " + models::UpToZero(datagram.substr(0, sizeof messageBuffer)) + "\n");
    }

    // cardcatch takes a datagram of at most 76 bytes into its zeroed record.
    if (size <= sizeof(CustomerRecord)) {
        CustomerRecord record{};
        std::memcpy(&record, data, size);
        const std::string shown = Shown([&] { ShowRecord(record); });
        Check(shown == models::ShownFor(datagram));
    }

    // A field without a zero byte shows whole and not one byte further.
    char field[20];
    std::memset(field, 'f', sizeof field);
    std::memcpy(field, data, std::min(size, sizeof field));
    const std::string text = Shown([&] { PrintText(field, sizeof field); });
    Check(text.size() <= sizeof field && text == models::UpToZero(std::string(field, sizeof field)));
    return 0;
}
