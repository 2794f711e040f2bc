// Received text as a terminal is shown it. A datagram can come from any
// program of this computer, so on a terminal its control bytes are written
// as visible text instead of acting on the screen: no sender can move the
// cursor, clear or retitle the terminal, or end a line (though a narrow
// terminal still wraps a long text onto rows of its own).
#pragma once

#include <string>
#include <string_view>

// The character set that the terminal reads the bytes in.
enum TerminalCharset {
    // UTF-8, the rule on every POSIX terminal whatever the locale, and on a
    // Windows console whose code page is 65001.
    UTF8_TERMINAL,
    // A Windows console's code page other than UTF-8 (437, 850 and the
    // others that consoles use): there every byte from 0x80 up is a letter
    // or a drawing character, and the console acts on no C1 control.
    CODE_PAGE_TERMINAL,
};

// The text that a terminal of the given character set is shown for bytes:
// each control byte in the caret form that cat -v and less use, ^@ to ^_
// for the C0 controls, line feed and carriage return included (tab alone
// passes, as it only moves to a column), and ^? for DEL. In UTF-8 a C1
// control is shown as M-^@ to M-^_, whether it comes as a raw byte from
// 0x80 to 0x9F or encoded as U+0080 to U+009F (then its lead byte 0xC2
// passes, which the terminal drops); a valid character of two to four
// bytes passes whole, and any other byte from 0xA0 up passes as it is,
// which the terminal shows as a replacement character. In a code page
// every byte from 0x80 up passes.
std::string ShownOnTerminal(std::string_view bytes, TerminalCharset charset);
