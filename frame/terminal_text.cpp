#include "terminal_text.h"

#include <cstddef>

namespace {

// The caret form of a control byte: C0 and DEL, and with the prefix M- the
// C1 controls of 0x80 to 0x9F.
void AppendEscaped(std::string& shown, unsigned char byte)
{
    if (byte == 0x7f) {
        shown += "^?";
        return;
    }
    if (byte >= 0x80) {
        shown += "M-";
        byte = static_cast<unsigned char>(byte - 0x80);
    }
    shown += '^';
    shown += static_cast<char>(byte + 0x40);
}

// The length of the valid UTF-8 character of two to four bytes that starts
// text, or 0 when there is none. Its bytes 0x80 to 0x9F are then part of a
// character, not C1 controls. The C1 controls themselves, U+0080 to U+009F,
// count as no character to show.
std::size_t Utf8CharacterLength(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        low = lead == 0xc2 ? 0xa0 : 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
    }
    if (length == 0 || length > text.size()) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < 0x80 || next > 0xbf) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string ShownOnTerminal(std::string_view bytes, TerminalCharset charset)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\t' || (byte >= 0x20 && byte < 0x7f) || (byte >= 0x80 && charset == CODE_PAGE_TERMINAL)) {
            shown += static_cast<char>(byte);
            ++at;
            continue;
        }
        if (byte >= 0x80) {
            const std::size_t character = Utf8CharacterLength(bytes.substr(at));
            if (character > 0) {
                shown.append(bytes.substr(at, character));
                at += character;
                continue;
            }
            if (byte >= 0xa0) {
                shown += static_cast<char>(byte);
                ++at;
                continue;
            }
        }
        AppendEscaped(shown, byte);
        ++at;
    }
    return shown;
}
