// carddrop and cardcatch as processes, each against a peer socket of the
// test; and each receiver against a sender, of this pair, the text pair or
// one of each, in one table.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

using namespace std::string_literals;

std::string CarddropOutput(const std::string& prompts, const std::string& status)
{
    return SENDER_BANNER + RECORD_PROMPTS_HEAD + prompts + status + CLOSING;
}

TEST(RecordImage, AssembledZeroPaddedWithTheAgeLowByteFirst)
{
    const std::string ann =
        "Ann\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
        "\x2a\0\0\0"
        "1 Main St\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
        "\0\0"s;
    EXPECT_EQ(Image("Ann", 42, "1 Main St"), ann);
    const auto age = [](std::int32_t value) { return Image("", value, "").substr(layout::AGE_OFFSET, layout::AGE_WIDTH); };
    EXPECT_EQ(age(-1), "\xff\xff\xff\xff");
    EXPECT_EQ(age(256), "\0\x01\0\0"s);
    EXPECT_EQ(age(-12), "\xf4\xff\xff\xff");
}

struct EntriesCase {
    const char* name;
    std::string input;
    std::string image;
    std::string prompts = RECORD_PROMPTS;  // the prompt lines as they show without a console echo
};

class CarddropSends : public MessagePortTest, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(CarddropSends, TheRecordImageAndSaysSo)
{
    const SenderRun run = RunSender({.command = Program("carddrop")}, GetParam().input);
    ASSERT_TRUE(run.outcome.finished);
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(CarddropOutput(GetParam().prompts, "Message sent\n")));
    EXPECT_EQ(run.outcome.errors, "");
    EXPECT_EQ(run.outcome.exitStatus, 0);
    ASSERT_EQ(run.datagrams.size(), 1u);
    EXPECT_EQ(run.datagrams[0], GetParam().image);
}

EntriesCase Entries(const char* name, const std::string& input, const std::string& image)
{
    return {.name = name, .input = input, .image = image};
}

EntriesCase Age(const char* name, const std::string& entry, std::int32_t age)
{
    return Entries(name, "n\na\n" + entry + "\n", Image("n", age, "a"));
}

// An age beyond the record's range, held at the limit with a line that says so.
EntriesCase HeldAge(const char* name, const std::string& entry, std::int32_t age)
{
    const std::string limit = age > 0 ? "largest" : "smallest";
    return {.name = name,
            .input = "n\na\n" + entry + "\n",
            .image = Image("n", age, "a"),
            .prompts = "Customer name:\t\tCustomer address:\tCustomer age:\t\t(the age was held at its " + limit +
                       " value, " + std::to_string(age) + ")\n\n"};
}

// The longest texts that the fields keep, and the notes that a longer one
// was cut to them.
const std::string LONGEST_NAME = std::string(layout::LONGEST_NAME, 'N');
const std::string LONGEST_ADDRESS = std::string(layout::LONGEST_ADDRESS, 'A');
const std::string NAME_CUT = "(the name was cut to its first " + std::to_string(layout::LONGEST_NAME) + " bytes)";
const std::string ADDRESS_CUT =
    "(the address was cut to its first " + std::to_string(layout::LONGEST_ADDRESS) + " bytes)";

INSTANTIATE_TEST_SUITE_P(
    Entries, CarddropSends,
    ::testing::Values(
        Entries("NameAddressAndAge", "Ann\n1 Main St\n42\n", Image("Ann", 42, "1 Main St")),
        Entries("ThreeEmptyLines", "\n\n\n", std::string(layout::RECORD_SIZE, '\0')),
        Entries("SpacesKept", "  Ann  \n\t 1 Main St \n42\n", Image("  Ann  ", 42, "\t 1 Main St ")),
        Entries("CarriageReturnsBeforeLineFeedsDropped", "Ann\r\n1 Main St\r\n42\r\n", Image("Ann", 42, "1 Main St")),
        Entries("LongestTextsWhole", LONGEST_NAME + "\n" + LONGEST_ADDRESS + "\n7\n",
                Image(LONGEST_NAME, 7, LONGEST_ADDRESS)),
        Entries("ZeroByteEndsTheText", "An\0n\n1 Main\0 St\n42\n"s, Image("An", 42, "1 Main")),
        Age("AgeMinusOne", "-1", -1),
        Age("Age256", "256", 256),
        Age("AgeMinus12", "-12", -12),
        Age("AgeZero", "0", 0),
        Age("AgeAfterSpacesWithWords", "  42 years", 42),
        Age("AgeMinus7", "-7", -7),
        Age("AgePlus5", "+5", 5),
        Age("AgeUpToFirstNonDigit", "4x2", 4),
        Age("AgeNotHexadecimal", "0x1A", 0),
        Age("AgeNotANumber", "abc", 0),
        Age("AgeEmpty", "", 0),
        Age("AgeLargest", "2147483647", 2147483647),
        Age("AgeSmallest", "-2147483648", -2147483647 - 1),
        HeldAge("AgeJustAboveHeldAndSaid", "2147483648", 2147483647),
        HeldAge("AgeFarAboveHeldAndSaid", "99999999999", 2147483647),
        HeldAge("AgeFarBelowHeldAndSaid", "-99999999999", -2147483647 - 1),
        HeldAge("AgeHugeHeldAndSaid", std::string(400, '9'), 2147483647),
        // The entries that standard input ends before are empty: no entry
        // is ever filled from the text of another.
        Entries("EndBeforeFirstPrompt", "", Image("", 0, "")),
        Entries("EndAfterNameLine", "Ann\n", Image("Ann", 0, "")),
        Entries("EndInsideNameLine", "12 Ann", Image("12 Ann", 0, "")),
        Entries("EndAfterAddressLine", "Ann\n1 Main St\n", Image("Ann", 0, "1 Main St")),
        Entries("EndInsideAddressLine", "Ann\n77 Main St", Image("Ann", 0, "77 Main St")),
        EntriesCase{.name = "LongTextsCutAndSaid", .input = LONGEST_NAME + "!!\n" + LONGEST_ADDRESS + "!\n30\n",
                    .image = Image(LONGEST_NAME, 30, LONGEST_ADDRESS),
                    .prompts = "Customer name:\t\t" + NAME_CUT + "\nCustomer address:\t" + ADDRESS_CUT +
                               "\nCustomer age:\t\t\n"},
        // CR LF ends a line at every limit: it is no part of the text, and
        // the longest texts that the fields keep are not said to be cut.
        Entries("LongestTextsWholeEndingInCrLf", LONGEST_NAME + "\r\n" + LONGEST_ADDRESS + "\r\n7\r\n",
                Image(LONGEST_NAME, 7, LONGEST_ADDRESS)),
        // The age is read from its whole entry, however many blanks come first.
        Age("AgeBehindFortyThousandBlanks", std::string(40'000, ' ') + "42", 42),
        HeldAge("AgeBehindFortyThousandBlanksHeldAndSaid", std::string(40'000, ' ') + "2147483648", 2147483647),
        // An entry line as long as the largest datagram is still an entry:
        // cut to its field, and never the next entry.
        EntriesCase{.name = "NameLineAsLongAsTheLargestDatagram",
                    .input = std::string(LARGEST_DATAGRAM, 'N') + "\r\n1 Main St\n42\n",
                    .image = Image(LONGEST_NAME, 42, "1 Main St"),
                    .prompts = "Customer name:\t\t" + NAME_CUT + "\nCustomer address:\tCustomer age:\t\t\n"}),
    CaseName);

class CardcatchReceives : public MessagePortTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(CardcatchReceives, OneImageAndShowsItsFields)
{
    ExpectReceiverRun(Program("cardcatch"), GetParam());
}

// Fields that hold no zero byte at all.
const std::string FULL_NAME_FIELD = std::string(layout::NAME_WIDTH, 'F');
const std::string FULL_ADDRESS_FIELD = std::string(layout::ADDRESS_WIDTH, 'G');

INSTANTIATE_TEST_SUITE_P(
    Images, CardcatchReceives,
    ::testing::Values(
        ReceiverCase{.name = "NameAddressAndAge", .datagram = Image("Ann", 42, "1 Main St"),
                     .shown = Shown("Ann", "1 Main St", "42")},
        ReceiverCase{.name = "Empty", .datagram = "", .shown = Shown("", "", "0")},
        ReceiverCase{.name = "NameAndAgeOnly", .datagram = Image("Bob", 7, "").substr(0, layout::ADDRESS_OFFSET),
                     .shown = Shown("Bob", "", "7")},
        ReceiverCase{.name = "AgeReachedInPart", .datagram = Image("Cy", 0x04030201, "").substr(0, layout::AGE_OFFSET + 2),
                     .shown = Shown("Cy", "", "513")},
        ReceiverCase{.name = "MinusOne", .datagram = Image("", -1, ""), .shown = Shown("", "", "-1")},
        ReceiverCase{.name = "MostNegative", .datagram = Image("", -2147483647 - 1, ""),
                     .shown = Shown("", "", "-2147483648")},
        ReceiverCase{.name = "FullFieldsShownToTheirWidth", .datagram = Image(FULL_NAME_FIELD, 99, FULL_ADDRESS_FIELD + "\x01\x02"),
                     .shown = Shown(FULL_NAME_FIELD, FULL_ADDRESS_FIELD, "99")},
        ReceiverCase{.name = "ControlBytesUnchanged", .datagram = Image("a\nb", 1, "c\td\x1b"),
                     .shown = Shown("a\nb", "c\td\x1b", "1")},
        ReceiverCase{.name = "OneByteTooLongRefused", .datagram = Image("Ann", 42, "1 Main St") + "!",
                     .shown = "Receive failed\n", .exitStatus = 1},
        ReceiverCase{.name = "FarTooLongRefused", .datagram = std::string(1000, 'z'),
                     .shown = "Receive failed\n", .exitStatus = 1},
        // A line from textdrop, taken as an image.
        ReceiverCase{.name = "ShortLine", .datagram = "Just a name", .shown = Shown("Just a name", "", "0")},
        ReceiverCase{.name = "LineAcrossAllThreeFields", .datagram = FULL_NAME_FIELD + "\x01\0\0\0VWXYZ"s,
                     .shown = Shown(FULL_NAME_FIELD, "VWXYZ", "1")}),
    CaseName);

// A receiver started first and a sender run against it: the sender's input
// and its whole output, and what the receiver shows after its waiting line.
struct PairCase {
    const char* name;
    Command receiver;
    Command sender;
    std::string input;
    std::string sent;
    std::string shown;
};

class ReceiverAndSender : public MessagePortTest, public ::testing::WithParamInterface<PairCase> {};

// Both end with status 0 and write nothing to standard error.
TEST_P(ReceiverAndSender, RunAgainstEachOther)
{
    const PairCase& c = GetParam();
    harness::ChildProcess receiver({.command = c.receiver});
    receiver.Write("x\n");
    receiver.CloseInput();
    ASSERT_TRUE(harness::WaitForMessagePort());
    const Outcome sender = harness::RunToEnd({.command = c.sender}, c.input);
    ASSERT_TRUE(receiver.Finish());
    EXPECT_EQ(receiver.outputSoFar, AsConsoleWrites(RECEIVER_BANNER + WAITING + c.shown + CLOSING));
    EXPECT_EQ(receiver.errorsSoFar, "");
    EXPECT_EQ(receiver.exitStatus, 0);
    ASSERT_TRUE(sender.finished);
    EXPECT_EQ(sender.output, AsConsoleWrites(c.sent));
    EXPECT_EQ(sender.errors, "");
    EXPECT_EQ(sender.exitStatus, 0);
}

const std::string TEXTDROP_SENT = SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING;
const std::string CARDDROP_SENT = CarddropOutput(RECORD_PROMPTS, "Message sent\n");

INSTANTIATE_TEST_SUITE_P(
    Pairs, ReceiverAndSender,
    ::testing::Values(
        PairCase{.name = "TextcatchShowsWhatTextdropSends", .receiver = Program("textcatch"),
                 .sender = Program("textdrop"), .input = "  from one console to the other\t\n", .sent = TEXTDROP_SENT,
                 .shown = "Message received:     from one console to the other\t\n"},
        PairCase{.name = "CardcatchShowsWhatCarddropSends", .receiver = Program("cardcatch"),
                 .sender = Program("carddrop"), .input = "Ann\n1 Main St\n42\n", .sent = CARDDROP_SENT,
                 .shown = Shown("Ann", "1 Main St", "42")},
        // The image taken as a line: the name, up to its first zero byte.
        PairCase{.name = "TextcatchShowsTheNameOfACarddropImage", .receiver = Program("textcatch"),
                 .sender = Program("carddrop"), .input = "Ann\n1 Main St\n42\n", .sent = CARDDROP_SENT,
                 .shown = "Message received:   Ann\n"}),
    CaseName);

}  // namespace
}  // namespace e2e
