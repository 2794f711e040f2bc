// Received bytes to console text, in both receivers: whatever a datagram
// holds, what is shown is exactly what the console format says, a text
// never shows past its buffer or field, and what a terminal is shown of it
// holds no control that the terminal would act on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "customer_record.h"
#include "models.h"
#include "console.h"
#include "show_record.h"
#include "show_text.h"
#include "terminal_text.h"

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

// A C0 control other than tab, or DEL: what every terminal acts on.
bool IsC0OrDel(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
}

// A character that a terminal may act on: a C0 control other than tab, DEL,
// or a C1 control.
bool IsControl(char32_t code)
{
    return (code < 0x20 && code != '\t') || (code >= 0x7f && code <= 0x9f);
}

// Latin-1 (28591), the worst case of a console's code page: every byte is
// the character of its value, so that each of 0x80 to 0x9F is a C1 control.
CodePageCharacter Latin1(std::string_view bytes)
{
    return {1, static_cast<unsigned char>(bytes[0])};
}

// The length of the well-formed UTF-8 character that starts text at, or 0;
// code gets its code point. Decoded from the lead byte's length and then
// checked: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8Character(const std::string& text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    char32_t lowest;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        lowest = 0x80;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        lowest = 0x800;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        lowest = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3f);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code >= lowest && !surrogate && code <= 0x10ffff ? length : 0;
}

// What a UTF-8 terminal may be shown: no C0 control but tab, no DEL, and no
// C1 control, neither a raw byte from 0x80 to 0x9F outside a character nor
// one encoded as U+0080 to U+009F (C2 80 to C2 9F).
bool SafeOnAUtf8Terminal(const std::string& shown)
{
    for (std::size_t at = 0; at < shown.size();) {
        const auto byte = static_cast<unsigned char>(shown[at]);
        char32_t code = 0;
        const std::size_t character = byte >= 0x80 ? Utf8Character(shown, at, code) : 0;
        if (IsC0OrDel(byte) || (character == 0 && byte >= 0x80 && byte <= 0x9f) ||
            (character > 0 && code <= 0x9f)) {
            return false;
        }
        at += character > 0 ? character : 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string datagram(reinterpret_cast<const char*>(data), size);

    // textcatch: a receive puts a datagram of at most MESSAGE_BUFFER_SIZE - 1
    // bytes at the start of its buffer and a zero byte after it. Whatever the rest of the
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

    // cardcatch takes a datagram of at most a record's size into its zeroed
    // record.
    if (size <= sizeof(CustomerRecord)) {
        CustomerRecord record{};
        std::memcpy(&record, data, size);
        const std::string shown = Shown([&] { ShowRecord(record); });
        Check(shown == models::ShownFor(datagram));
    }

    // A field without a zero byte, the name's, shows whole and not one byte
    // further.
    char field[sizeof CustomerRecord::name];
    std::memset(field, 'f', sizeof field);
    std::memcpy(field, data, std::min(size, sizeof field));
    const std::string text = Shown([&] { PrintText(field, sizeof field); });
    Check(text.size() <= sizeof field && text == models::UpToZero(std::string(field, sizeof field)));

    // On a terminal, whatever the bytes, no control of C0, DEL or C1 gets
    // through: in UTF-8, nor in a console's code page, Latin-1 the worst.
    Check(SafeOnAUtf8Terminal(ShownOnTerminal(datagram)));
    const std::u16string inCodePage = ShownInCodePage(datagram, Latin1);
    Check(std::none_of(inCodePage.begin(), inCodePage.end(), IsControl));
    return 0;
}
