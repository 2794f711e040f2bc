// What a terminal is shown of received bytes: in UTF-8, byte by byte at the
// edges of UTF-8 and of the controls; in a code page, given as data here, by
// what the code page decodes; and on Windows in the system's own code pages,
// byte by byte against what MultiByteToWideChar gives.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "console_platform.h"
#endif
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

void ExpectShownInUtf8(std::initializer_list<ShownCase> cases)
{
    for (const ShownCase& c : cases) {
        EXPECT_EQ(ShownOnTerminal(c.bytes), c.shown) << c.name;
    }
}

struct CodePageCase {
    const char* name;
    std::string bytes;
    std::u16string shown;
};

void ExpectShownInCodePage(const CodePage& codePage, std::initializer_list<CodePageCase> cases)
{
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(ShownInCodePage(c.bytes, codePage), c.shown) << c.name;
    }
}

// Latin-1 (28591): every byte is the character of its own value, so bytes
// 0x80 to 0x9F are the C1 controls; the worst case of a code page.
CodePageCharacter Latin1(std::string_view bytes)
{
    return {1, static_cast<unsigned char>(bytes[0])};
}

// A code page of single bytes given by its differences from Latin-1, as
// the system's conversion gives them: a byte that the code page leaves
// undefined comes back as the C1 control of its value (1252's 0x81), or
// fails, or comes as a private-use stand-in.
CodePage SingleBytes(std::map<unsigned char, char32_t> differences, std::string undefined = "")
{
    return [=](std::string_view bytes) -> CodePageCharacter {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (undefined.find(bytes[0]) != std::string::npos) {
            return {0, 0};
        }
        const auto difference = differences.find(byte);
        return {1, difference != differences.end() ? difference->second : byte};
    };
}

// A double-byte code page drawn from 932: lead bytes 0x81 to 0x9F and 0xE0
// to 0xFC take a second byte of 0x40 to 0x7E or 0x80 to 0xFC, and a few
// pairs are given, one of its user-defined pairs among them, which decodes
// to private use; a lead byte with any other byte after it, or none, is no
// character. Its single bytes are as the system gives 932's.
CodePageCharacter DoubleBytes(std::string_view bytes)
{
    static const std::map<std::string, char32_t, std::less<>> pairs = {
        {"\x82\xa0", U'\u3042'},  // HIRAGANA LETTER A
        {"\x82\x9f", U'\u3041'},  // HIRAGANA LETTER SMALL A
        {"\x81\x80", U'\u00f7'},  // DIVISION SIGN
        {"\x81\x5f", U'\uff3c'},  // FULLWIDTH REVERSE SOLIDUS
        {"\xf0\x82", U'\ue041'},  // user-defined, its second byte a lead byte
    };
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if ((lead >= 0x81 && lead <= 0x9f) || (lead >= 0xe0 && lead <= 0xfc)) {
        const auto pair = bytes.size() >= 2 ? pairs.find(bytes.substr(0, 2)) : pairs.end();
        return pair != pairs.end() ? CodePageCharacter{2, pair->second} : CodePageCharacter{0, 0};
    }
    if (lead == 0xa0 || lead >= 0xfd) {
        return {1, static_cast<char32_t>(lead == 0xa0 ? 0xf8f0 : 0xf8f1 + (lead - 0xfd))};
    }
    return {1, lead >= 0xa1 && lead <= 0xdf ? U'\uff61' + (lead - 0xa1) : lead};
}

// A code page of sequences up to four bytes, as 54936 has: 95 32 82 36 is
// U+10000, the first character beyond UTF-16's single units.
CodePageCharacter FourBytes(std::string_view bytes)
{
    if (bytes.starts_with("\x95\x32\x82\x36")) {
        return {4, U'\U00010000'};
    }
    return static_cast<unsigned char>(bytes[0]) < 0x80 ? CodePageCharacter{1, static_cast<unsigned char>(bytes[0])}
                                                      : CodePageCharacter{0, 0};
}

// The caret form of every C0 control but tab, and of DEL, in UTF-8 and in a
// code page alike; the printable ASCII characters pass.
TEST(ShownOnTerminal, EscapesEachC0ControlButTabAndDelInEveryCharset)
{
    for (int byte = 0; byte < 0x20; ++byte) {
        const std::string shown = byte == '\t' ? "\t" : "^"s + static_cast<char>(byte + 0x40);
        const std::string bytes = "<"s + static_cast<char>(byte) + ">";
        const std::string bracketed = "<" + shown + ">";
        EXPECT_EQ(ShownOnTerminal(bytes), bracketed) << "byte " << byte;
        EXPECT_EQ(ShownInCodePage(bytes, Latin1), std::u16string(bracketed.begin(), bracketed.end())) << "byte " << byte;
    }
    EXPECT_EQ(ShownOnTerminal("\x7f"), "^?");
    EXPECT_EQ(ShownInCodePage("\x7f", Latin1), u"^?");
    EXPECT_EQ(ShownOnTerminal(" ~AZaz09"), " ~AZaz09");
    EXPECT_EQ(ShownInCodePage(" ~AZaz09", Latin1), u" ~AZaz09");
}

TEST(ShownOnTerminal, InUtf8ShowsCharactersAndEscapesC1Controls)
{
    ExpectShownInUtf8({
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
        {.name = "third byte above the continuation bytes", .bytes = "\xe2\x82\xc0", .shown = "\xe2M-^B\xc0"},
        {.name = "two-byte character cut short", .bytes = "\xc3", .shown = "\xc3"},
        {.name = "three-byte character cut short", .bytes = "\xe2\x82", .shown = "\xe2M-^B"},
        {.name = "four-byte character cut short", .bytes = "\xf0\x9f\x98", .shown = "\xf0M-^_M-^X"},
        {.name = "stray continuation bytes", .bytes = "\x85\xa0\xbf", .shown = "M-^E\xa0\xbf"},
        {.name = "bytes that start no character", .bytes = "\xf5\xff", .shown = "\xf5\xff"},
    });
}

// In a code page, what a byte shows as is what the code page decodes it to:
// a letter as itself, a C1 control or a private-use stand-in escaped, in
// cat -v's form of the byte.
TEST(ShownOnTerminal, InACodePageShowsItsCharactersAndEscapesItsControls)
{
    ExpectShownInCodePage(Latin1, {
        {.name = "letters", .bytes = "caf\xe9 \xa0\xff", .shown = u"caf\u00e9 \u00a0\u00ff"},
        {.name = "every C1 control, CSI, OSC and ST among them",
         .bytes = "A\x9b" "31mRED B\x9d" "0;owned\x9c C\x80\x9f",
         .shown = u"AM-^[31mRED BM-^]0;ownedM-^\\ CM-^@M-^_"},
        {.name = "controls", .bytes = "\x1b[31m\r\n\x7f\tend", .shown = u"^[[31m^M^J^?\tend"},
    });
    // 1252's letters of 0x80 to 0x9F, and the bytes it leaves undefined,
    // which the system gives back as C1 controls.
    ExpectShownInCodePage(SingleBytes({{0x80, U'\u20ac'}, {0x93, U'\u201c'}, {0x94, U'\u201d'}}), {
        {.name = "letters of 0x80 to 0x9F", .bytes = "\x80\x93x\x94", .shown = u"\u20ac\u201cx\u201d"},
        {.name = "undefined bytes as C1 controls", .bytes = "\x81\x8d\x8f\x90\x9d",
         .shown = u"M-^AM-^MM-^OM-^PM-^]"},
    });
    // Undefined bytes that the system does not convert, or gives as
    // private-use stand-ins, each from 0xA0 up in cat -v's form of the byte.
    ExpectShownInCodePage(SingleBytes({{0xa0, U'\ue000'}, {0xfd, U'\uf8ff'}, {0xc0, U'\uf8fe'}}, "\xfe\xff"), {
        {.name = "private-use stand-ins", .bytes = "\xa0\xfd\xc0", .shown = u"M- M-}M-@"},
        {.name = "undefined", .bytes = "\xfe\xff", .shown = u"M-~M-^?"},
        {.name = "the characters beside them", .bytes = "\xa1\xfc", .shown = u"\u00a1\u00fc"},
    });
    // What a code page could decode to and no console can show: a surrogate
    // alone, or a number above the last code point.
    ExpectShownInCodePage(SingleBytes({{0xa0, 0xd800}, {0xa1, 0xdfff}, {0xa2, 0x110000}}), {
        {.name = "surrogates", .bytes = "\xa0\xa1", .shown = u"M- M-!"},
        {.name = "above U+10FFFF", .bytes = "\xa2", .shown = u"M-\""},
    });
}

// In a double-byte code page a pair is one character, its second byte in
// 0x80 to 0x9F included; a pair that decodes to private use has both its
// bytes escaped; a lead byte that begins no pair is escaped alone. Either
// way the byte after it is read for itself: the escape of ESC stays whole,
// and a lead byte never pairs with a byte that came as a second one.
TEST(ShownOnTerminal, InADoubleByteCodePageDecidesPerPair)
{
    ExpectShownInCodePage(DoubleBytes, {
        {.name = "pairs", .bytes = "\x82\xa0\x82\x9f\x81\x80\x81\x5f", .shown = u"\u3042\u3041\u00f7\uff3c"},
        {.name = "single bytes beside pairs", .bytes = "a\x82\xa0\xb1z", .shown = u"a\u3042\uff71z"},
        {.name = "lead byte before ESC", .bytes = "\x81\x1b[2J", .shown = u"M-^A^[[2J"},
        {.name = "lead byte before DEL", .bytes = "\x81\x7f", .shown = u"M-^A^?"},
        {.name = "lead byte before a lead byte of a pair", .bytes = "\x81\x82\xa0", .shown = u"M-^A\u3042"},
        {.name = "lead byte ending the text", .bytes = "ab\x9f", .shown = u"abM-^_"},
        {.name = "lone bytes that are C1 or private-use", .bytes = "\x80\xa0\xfd\xff", .shown = u"M-^@M- M-}M-^?"},
        {.name = "pair that decodes to private use, before a byte that would pair with its second",
         .bytes = "\xf0\x82\xa0", .shown = u"M-pM-^BM- "},
    });
}

// A character beyond U+FFFF, of a code page whose sequences take up to four
// bytes, shows as its surrogate pair; the bytes of a sequence cut short are
// each escaped.
TEST(ShownOnTerminal, InACodePageOfLongerSequencesShowsEachWhole)
{
    ExpectShownInCodePage(FourBytes, {
        {.name = "four-byte character", .bytes = "a\x95\x32\x82\x36z", .shown = u"a\U00010000z"},
        {.name = "cut short", .bytes = "\x95\x32\x82", .shown = u"M-^U2M-^B"},
    });
}

#ifdef _WIN32
// The caret form of a byte, as cat -v writes it.
std::u16string CaretForm(unsigned char byte)
{
    std::u16string form = byte >= 0x80 ? u"M-" : u"";
    const unsigned char low = byte & 0x7f;
    if (low == 0x7f) {
        form += u"^?";
    } else if (low < 0x20) {
        form += u'^';
        form += static_cast<char16_t>(low + 0x40);
    } else {
        form += static_cast<char16_t>(low);
    }
    return form;
}

// The character of the BMP that the system converts bytes to, whole; none
// where it does not convert them to one.
std::optional<char16_t> Converted(UINT codePage, const std::string& bytes)
{
    wchar_t unit[2];
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), unit, 2) !=
        1) {
        return std::nullopt;
    }
    return static_cast<char16_t>(unit[0]);
}

// Whether the console is shown a character as itself: not a control but
// tab, not DEL, not a C1 control, not a private-use stand-in.
bool ShownAsItself(char16_t unit)
{
    const bool control = (unit < 0x20 && unit != '\t') || (unit >= 0x7f && unit <= 0x9f);
    return !control && !(unit >= 0xe000 && unit <= 0xf8ff);
}

// Every byte of each code page, alone, shows as the character that the
// system converts it to, or escaped; and, for a double-byte code page, each
// lead byte before a control, a C1 byte, 0xA0 or nothing: a pair that
// converts shows as its character or has both its bytes escaped, and a lead
// byte that begins no pair is escaped alone.
TEST(ShownOnTerminal, InTheSystemsCodePagesEveryByteAsTheSystemConvertsIt)
{
    for (const UINT codePage : {437u, 850u, 1250u, 1252u, 28591u, 932u, 936u, 950u}) {
        const CodePage system = SystemCodePage(codePage);
        for (int value = 0; value <= 0xff; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            const std::string bytes(1, static_cast<char>(byte));
            const bool lead = IsDBCSLeadByteEx(codePage, byte) != 0;
            const std::optional<char16_t> character = lead ? std::nullopt : Converted(codePage, bytes);
            EXPECT_EQ(ShownInCodePage(bytes, system),
                      character && ShownAsItself(*character) ? std::u16string(1, *character) : CaretForm(byte))
                << "code page " << codePage << ", byte " << value;
            if (!lead) {
                continue;
            }
            for (const unsigned char next : {0x1b, 0x7f, 0x80, 0xa0}) {
                const std::string pair = bytes + static_cast<char>(next);
                const std::optional<char16_t> whole = Converted(codePage, pair);
                // No pair: the lead byte escaped, the next byte for itself.
                std::u16string shown = CaretForm(byte) + ShownInCodePage(pair.substr(1), system);
                if (whole) {
                    shown = ShownAsItself(*whole) ? std::u16string(1, *whole) : CaretForm(byte) + CaretForm(next);
                }
                EXPECT_EQ(ShownInCodePage(pair, system), shown)
                    << "code page " << codePage << ", bytes " << value << " " << int{next};
            }
        }
    }
}

// A character beyond U+FFFF, which the system converts to a surrogate pair,
// shows as that pair. Wine has no 54936, so the system's UTF-8, whose
// sequences take up to four bytes too, stands in.
TEST(ShownOnTerminal, InASystemCodePageACharacterBeyondUFFFFShowsWhole)
{
    EXPECT_EQ(ShownInCodePage("a\xf0\x9f\x98\x80z", SystemCodePage(CP_UTF8)), u"a\U0001F600z");
}

// The letters that consoles of these code pages showed before, and the
// bytes that reached them as C1 controls, each by the system's conversion.
TEST(ShownOnTerminal, InTheSystemsCodePagesLettersShowAndControlsAreEscaped)
{
    const struct {
        UINT codePage;
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {437, "\x80\x81\x82", u"\u00c7\u00fc\u00e9"},
        {850, "M\x81ller", u"M\u00fcller"},
        {1252, "\x80\x93x\x94 caf\xe9", u"\u20ac\u201cx\u201d caf\u00e9"},
        {1252, "\x81\x8d\x8f\x90\x9d", u"M-^AM-^MM-^OM-^PM-^]"},
        {1250, "\x8a", u"\u0160"},
        {1250, "\x81\x83\x88\x90\x98", u"M-^AM-^CM-^HM-^PM-^X"},
        {28591, "caf\xe9 \x80\x9b\x9f", u"caf\u00e9 M-^@M-^[M-^_"},
        {932, "\x82\xa0\x81\x80\x82\x9f", u"\u3042\u00f7\u3041"},
        {932, "\x80 \x81\x1b[2J \x81", u"M-^@ M-^A^[[2J M-^A"},
        // Private-use pairs, each byte escaped: A1 C6 between them, which
        // decodes to U+FE49, is no pair that was sent.
        {950, "\xc6\xa1\xc6\xa2", u"M-FM-!M-FM-\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownInCodePage(c.bytes, SystemCodePage(c.codePage)), c.shown) << "code page " << c.codePage;
    }
}
#endif

}  // namespace
