// Received text as a terminal is shown it. A datagram can come from any
// program of this computer, so on a terminal its control bytes are written
// as visible text instead of acting on the screen: no sender can move the
// cursor, clear or retitle the terminal, or end a line (though a narrow
// terminal still wraps a long text onto rows of its own).
//
// A byte that is not shown as it is shows in the caret form that cat -v
// and less use: ^@ to ^_ for the C0 controls, line feed and carriage return
// included (tab alone passes, as it only moves to a column), ^? for DEL,
// and for a byte from 0x80 up M- and the form of the byte less 0x80, so
// M-^@ to M-^_ for 0x80 to 0x9F, M-} for 0xFD and M-^? for 0xFF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The text that a UTF-8 terminal is shown for bytes, UTF-8 being the rule
// on every POSIX terminal whatever the locale, and on a Windows console
// whose code page is 65001. A C1 control is shown escaped, whether it comes
// as a raw byte from 0x80 to 0x9F or encoded as U+0080 to U+009F: then its
// second byte is escaped and its lead byte 0xC2 passes alone, which most
// terminals show as a replacement character and tmux drops. A valid
// character of two to four bytes passes whole, and any other byte from 0xA0
// up passes as it is, which the terminal shows as a replacement character.
std::string ShownOnTerminal(std::string_view bytes);

// One character of a code page: the number of bytes it takes and its code
// point; a length of 0 where the bytes begin no character that the code
// page defines.
struct CodePageCharacter {
    std::size_t length;
    char32_t code;
};

// A code page as the terminal reads it: the character that begins bytes,
// which are never empty.
using CodePage = std::function<CodePageCharacter(std::string_view bytes)>;

// The text, in UTF-16, that a console reading bytes in a code page other
// than UTF-8 (a Windows console's 437, 1252, 932 ...) is shown for them:
// each character that the code page decodes shows as itself, unless it is a
// C0 control other than tab, DEL, a C1 control (U+0080 to U+009F) or a
// private-use stand-in for a byte that the code page leaves undefined
// (U+E000 to U+F8FF). Such a character has each of its bytes escaped, so
// that none of them begins a character that nobody sent. Bytes that begin
// no character of the code page have their first byte escaped alone, and the
// text goes on with the next byte: a lead byte of a double-byte code page
// never takes the control after it as its second byte.
std::u16string ShownInCodePage(std::string_view bytes, const CodePage& codePage);
