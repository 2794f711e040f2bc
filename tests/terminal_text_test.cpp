// What a terminal is shown of received bytes, in each character set, byte
// by byte at the edges of UTF-8 and of the controls.
#include <string>

#include <gtest/gtest.h>

#include "terminal_text.h"

namespace {

using namespace std::string_literals;

// One row of the tables below: bytes go in, and shown must come out byte for byte. Both strings
// are built from plain literals, which end at a zero byte, so byte 0 is tested in the loop over
// the controls instead.
struct ShownCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

// Checks with EXPECT, so a row that fails does not hide the rows after it; the row's name in the
// message tells which one it was.
void ExpectShown(TerminalCharset charset, std::initializer_list<ShownCase> cases)
{
    for (const ShownCase& c : cases) {
        EXPECT_EQ(ShownOnTerminal(c.bytes, charset), c.shown) << c.name;
    }
}

// The caret form of every C0 control but tab, and of DEL.
TEST(ShownOnTerminal, EscapesEachC0ControlButTabAndDelInEveryCharset)
{
    for (const TerminalCharset charset : {UTF8_TERMINAL, CODE_PAGE_TERMINAL}) {
        for (int byte = 0; byte < 0x20; ++byte) {
            // The caret form adds 0x40 to the control: 0 gives ^@ and ESC, 0x1b, gives 0x5b, which
            // is ^[.
            const std::string shown = byte == '\t' ? "\t" : "^"s + static_cast<char>(byte + 0x40);
            // The angle brackets show that the neighbours of a control pass untouched. The byte is
            // appended as a char, so that byte 0 stays in the string rather than ending it.
            EXPECT_EQ(ShownOnTerminal("<"s + static_cast<char>(byte) + ">", charset), "<" + shown + ">")
                << "byte " << byte << ", charset " << charset;
        }
        // DEL lies outside the loop's range and its form comes from flipping bit 0x40, not adding
        // it: 0x7f becomes 0x3f, the question mark.
        EXPECT_EQ(ShownOnTerminal("\x7f", charset), "^?") << "charset " << charset;
        // Space and tilde, 0x20 and 0x7e, are the two ends of the printable range, right beside
        // the escaped bytes.
        EXPECT_EQ(ShownOnTerminal(" ~AZaz09", charset), " ~AZaz09") << "charset " << charset;
    }
}

// A well-formed character from U+00A0 up passes whole. In any other sequence the lead byte passes
// alone and each byte after it is judged by itself: 0x80 to 0x9f becomes M-^ and the byte less
// 0x40, and 0xa0 and up passes. So the surrogate ed a0 80 keeps ed and a0 and ends in M-^@, while
// 0x9b shows as M-^[.
TEST(ShownOnTerminal, InUtf8ShowsCharactersAndEscapesC1Controls)
{
    ExpectShown(UTF8_TERMINAL, {
        {.name = "line feed, so no sender writes lines of its own",
         .bytes = "hi\nSocket closed", .shown = "hi^JSocket closed"},
        {.name = "raw C1 controls", .bytes = "\x80\x9b\x9f", .shown = "M-^@M-^[M-^_"},
        {.name = "C1 control in UTF-8: the lead byte passes, the control is escaped",
         .bytes = "\xc2\x80\xc2\x9f", .shown = "\xc2M-^@\xc2M-^_"},
        {.name = "two-byte character", .bytes = "caf\xc3\xa9", .shown = "caf\xc3\xa9"},
        {.name = "lowest two-byte character after the C1 controls", .bytes = "\xc2\xa0", .shown = "\xc2\xa0"},
        {.name = "character that ends the text exactly", .bytes = "\xc3\x80", .shown = "\xc3\x80"},
        {.name = "three-byte character", .bytes = "\xe2\x82\xac", .shown = "\xe2\x82\xac"},
        {.name = "four-byte character", .bytes = "\xf0\x9f\x98\x80", .shown = "\xf0\x9f\x98\x80"},
        {.name = "largest character", .bytes = "\xf4\x8f\xbf\xbf", .shown = "\xf4\x8f\xbf\xbf"},
        {.name = "overlong two-byte form", .bytes = "\xc0\x80", .shown = "\xc0M-^@"},
        {.name = "overlong three-byte form", .bytes = "\xe0\x80\x80", .shown = "\xe0M-^@M-^@"},
        {.name = "overlong four-byte form", .bytes = "\xf0\x80\x80\x80", .shown = "\xf0M-^@M-^@M-^@"},
        {.name = "surrogate", .bytes = "\xed\xa0\x80", .shown = "\xed\xa0M-^@"},
        {.name = "above U+10FFFF", .bytes = "\xf4\x90\x80\x80", .shown = "\xf4M-^PM-^@M-^@"},
        {.name = "ESC as the third byte", .bytes = "\xe2\x82\x1b[2J", .shown = "\xe2M-^B^[[2J"},
        {.name = "ESC as the fourth byte", .bytes = "\xf0\x9f\x98\x1b", .shown = "\xf0M-^_M-^X^["},
        {.name = "two-byte character cut short", .bytes = "\xc3", .shown = "\xc3"},
        {.name = "three-byte character cut short", .bytes = "\xe2\x82", .shown = "\xe2M-^B"},
        {.name = "four-byte character cut short", .bytes = "\xf0\x9f\x98", .shown = "\xf0M-^_M-^X"},
        {.name = "stray continuation bytes", .bytes = "\x85\xa0\xbf", .shown = "M-^E\xa0\xbf"},
        {.name = "bytes that start no character", .bytes = "\xf5\xff", .shown = "\xf5\xff"},
    });
}

// A Windows console's code page makes every byte from 0x80 up a character
// of its own: Müller typed on code page 437 or 850 is M, 0x81, ller.
TEST(ShownOnTerminal, InACodePageShowsEveryByteFrom0x80)
{
    // The bytes 0x80, 0x9b and 0x9f, escaped as C1 controls in the UTF-8 table, must pass here,
    // while the controls below 0x20 except tab, and DEL, keep their caret forms.
    ExpectShown(CODE_PAGE_TERMINAL, {
        {.name = "letters of the code page", .bytes = "M\x81ller caf\x82", .shown = "M\x81ller caf\x82"},
        {.name = "every byte from 0x80", .bytes = "\x80\x9b\x9f\xa0\xff", .shown = "\x80\x9b\x9f\xa0\xff"},
        {.name = "controls still escaped", .bytes = "\x1b[31m\r\n\x7f\tend", .shown = "^[[31m^M^J^?\tend"},
    });
}

}  // namespace
