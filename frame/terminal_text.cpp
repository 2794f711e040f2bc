#include "terminal_text.h"

#include <algorithm>
#include <cstddef>

namespace {

// The caret form of a byte that is not shown as it is: ^ and a letter for
// a C0 control, ^? for DEL, and M- before the form of the byte less 0x80
// for a byte from 0x80 up. A byte of 0x20 to 0x7E is its own form, which a
// code page that maps such a byte to what must be escaped gets.
std::string Escaped(unsigned char byte)
{
    std::string form;
    if (byte >= 0x80) {
        form += "M-";
        byte = static_cast<unsigned char>(byte - 0x80);
    }
    if (byte == 0x7f) {
        form += "^?";
    } else if (byte < 0x20) {
        form += '^';
        form += static_cast<char>(byte + 0x40);
    } else {
        form += static_cast<char>(byte);
    }
    return form;
}

// Whether a character that a code page decodes shows as itself: not a C0
// control but tab, not DEL, not a C1 control, not a private-use stand-in
// for an undefined byte, and a code point at all (no surrogate, nothing
// above U+10FFFF).
bool ShownAsItself(char32_t code)
{
    return code == U'\t' || (code >= 0x20 && code < 0x7f) ||
           (code >= 0xa0 && !(code >= 0xd800 && code <= 0xdfff) && !(code >= 0xe000 && code <= 0xf8ff) &&
            code <= 0x10ffff);
}

// Appends a code point in UTF-16: one unit, or a surrogate pair above
// U+FFFF.
void AppendUtf16(std::u16string& text, char32_t code)
{
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
        return;
    }
    code -= 0x10000;
    text += static_cast<char16_t>(0xd800 + (code >> 10));
    text += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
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

std::string ShownOnTerminal(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == '\t' || (byte >= 0x20 && byte < 0x7f)) {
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
        shown += Escaped(byte);
        ++at;
    }
    return shown;
}

std::u16string ShownInCodePage(std::string_view bytes, const CodePage& codePage)
{
    std::u16string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const CodePageCharacter character = codePage(bytes.substr(at));
        if (character.length > 0 && ShownAsItself(character.code)) {
            AppendUtf16(shown, character.code);
            at += character.length;
            continue;
        }
        // A character not shown has each of its bytes escaped, so that its
        // second byte never begins a character that was not sent; bytes that
        // begin no character have their first byte escaped alone.
        const std::size_t end = at + std::max<std::size_t>(character.length, 1);
        for (; at < end; ++at) {
            for (const char form : Escaped(static_cast<unsigned char>(bytes[at]))) {
                shown += static_cast<char16_t>(form);
            }
        }
    }
    return shown;
}
