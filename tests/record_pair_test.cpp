// carddrop and cardcatch as processes, each against a peer socket of the
// test; and each receiver against a sender, of this pair, the text pair or
// one of each, in one table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"
#include "fuzz_seeds.h"

namespace e2e {
namespace {

using namespace std::string_literals;

std::string CarddropOutput(const std::string& prompts, const std::string& status)
{
    return SENDER_BANNER + RECORD_PROMPTS_HEAD + prompts + status + CLOSING;
}

// The model's image of a record, byte by byte, for a record of which only
// the name, the address and the age are given.
TEST(RecordImage, AssembledZeroPaddedWithTheAgeLowByteFirst)
{
    Record bob = Cleared();
    bob.name = "Bob";
    bob.address = "2 Elm Rd";
    bob.age = "300";
    std::string image(layout::RECORD_SIZE, '\0');
    image.replace(layout::NAME_OFFSET, 3, "Bob");
    image.replace(layout::AGE_OFFSET, 4, "\x2c\x01\0\0"s);
    image.replace(layout::ADDRESS_OFFSET, 8, "2 Elm Rd");
    EXPECT_EQ(Image(bob), image);
    const auto age = [](const char* value) { return Image({.age = value}).substr(layout::AGE_OFFSET, layout::AGE_WIDTH); };
    EXPECT_EQ(age("-1"), "\xff\xff\xff\xff");
    EXPECT_EQ(age("256"), "\0\x01\0\0"s);
    EXPECT_EQ(age("-12"), "\xf4\xff\xff\xff");
}

// The scripts that type or feed carddrop a record (scripts/sessions.sh,
// bench/run.sh) read its entries from a file of the source tree, which holds
// carddrop's input for the model's sample record: a field added to the model
// fails here until the file gives its entry too.
TEST(SampleEntries, AreTheModelsSampleRecord)
{
    const char* const path = "tests/models/sample_entries.txt";
    const std::optional<std::string> entries = SourceFile(path);
    ASSERT_TRUE(entries) << path << " could not be read";
    EXPECT_EQ(*entries, Input(Record{})) << path;
}

// The fuzz targets' seeds that the model makes, each as the tree holds it:
// a field or a limit changed in the model fails here until the build's
// target that writes the seeds has run.
TEST(FuzzSeeds, InTheTreeAreTheModels)
{
    for (const models::Seed& s : models::FuzzSeeds()) {
        const std::string path = "fuzz/corpus/" + s.path;
        const std::optional<std::string> read = SourceFile(path);
        EXPECT_TRUE(read) << path << " could not be read; build the target " << FUZZ_SEEDS_TARGET << " to write it";
        // A seed runs to thousands of bytes: where it differs, not the whole.
        const std::string seed = read.value_or("");
        const auto differs = std::mismatch(seed.begin(), seed.end(), s.bytes.begin(), s.bytes.end());
        EXPECT_TRUE(seed == s.bytes) << path << ": " << seed.size() << " bytes, the model's seed " << s.bytes.size()
                                     << "; the first difference at byte " << differs.first - seed.begin()
                                     << ", where the model's goes on \""
                                     << s.bytes.substr(differs.second - s.bytes.begin(), 40)
                                     << "\"; build the target " << FUZZ_SEEDS_TARGET << " to write the model's seeds";
    }
}

struct EntriesCase {
    const char* name;
    std::string input;
    std::string image;
    std::string prompts;  // the prompt lines as they show without a console echo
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

// carddrop given the input must send the image of these fields, after its
// prompts with the notes on the entries that the input holds.
EntriesCase Sends(const char* name, const std::string& input, const Record& fields)
{
    return {.name = name,
            .input = input,
            .image = Image(fields),
            .prompts = Prompts(models::EntriesOf(input, CONTROL_Z_ENDS_INPUT))};
}

// An age entry and the age it must give; beyond the record's range, it is
// held at the limit with a note that says so.
EntriesCase Age(const char* name, const std::string& entry, std::int32_t age)
{
    return Sends(name, Input({.age = entry}), {.age = std::to_string(age)});
}

const models::Field& NAME = FieldOf(&Record::name);
const models::Field& ADDRESS = FieldOf(&Record::address);

// An input that ends with the field's entry, or after its line feed: the
// entries after it are empty.
EntriesCase EndsAfter(const char* name, const Record& entries, const models::Field& last, const char* lineEnd)
{
    const std::string input = models::InputThrough(entries, last, lineEnd);
    return Sends(name, input, models::EntriesOf(input, CONTROL_Z_ENDS_INPUT));
}

const Record SPACED{.name = "  Bo  ", .address = "\t 2 Elm Rd "};

// Where a Ctrl-Z byte ends standard input (Windows' text mode), nothing
// after it is read: the address is its text up to the byte, the age empty.
// Elsewhere the byte is part of the address.
const std::string CONTROL_Z_INSIDE_ADDRESS = Input({.address = "before\x1a" "after"});

INSTANTIATE_TEST_SUITE_P(
    Entries, CarddropSends,
    ::testing::Values(
        Sends("SampleRecord", Input(Record{}), Record{}),
        Sends("EveryEntryEmpty", Input(Cleared()), Cleared()),
        Sends("SpacesKept", Input(SPACED), SPACED),
        Sends("CarriageReturnsBeforeLineFeedsDropped", Input(Record{}, "\r\n"), Record{}),
        Sends("ControlZInsideAddress", CONTROL_Z_INSIDE_ADDRESS,
              models::EntriesOf(CONTROL_Z_INSIDE_ADDRESS, CONTROL_Z_ENDS_INPUT)),
        Sends("ZeroByteEndsTheText", Input({.name = "Bo\0b"s, .address = "2 Elm\0 Rd"s}),
              {.name = "Bo", .address = "2 Elm"}),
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
        Age("AgeLargest", std::to_string(INT32_MAX), INT32_MAX),
        Age("AgeSmallest", std::to_string(INT32_MIN), INT32_MIN),
        Age("AgeJustAboveHeldAndSaid", std::to_string(INT32_MAX + 1LL), INT32_MAX),
        Age("AgeJustBelowHeldAndSaid", std::to_string(INT32_MIN - 1LL), INT32_MIN),
        Age("AgeFarAboveHeldAndSaid", "99999999999", INT32_MAX),
        Age("AgeFarBelowHeldAndSaid", "-99999999999", INT32_MIN),
        Age("AgeHugeHeldAndSaid", std::string(400, '9'), INT32_MAX),
        // The entries that standard input ends before are empty: no entry
        // is ever filled from the text of another.
        Sends("EndBeforeFirstPrompt", "", Cleared()),
        EndsAfter("EndAfterNameLine", Record{}, NAME, "\n"),
        EndsAfter("EndInsideNameLine", {.name = "12 Bo"}, NAME, ""),
        EndsAfter("EndAfterAddressLine", Record{}, ADDRESS, "\n"),
        EndsAfter("EndInsideAddressLine", {.address = "77 Elm Rd"}, ADDRESS, ""),
        // The age is read from its whole entry, however many blanks come first.
        Age("AgeBehindFortyThousandBlanks", std::string(40'000, ' ') + "42", 42),
        Age("AgeBehindFortyThousandBlanksHeldAndSaid", std::string(40'000, ' ') + std::to_string(INT32_MAX + 1LL),
            INT32_MAX)),
    CaseName);

class CardcatchReceives : public MessagePortTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(CardcatchReceives, OneImageAndShowsItsFields)
{
    ExpectReceiverRun(Program("cardcatch"), GetParam());
}

// Every text field full, with no zero byte at all, and bytes other than
// zero in the tail behind the fields.
const Record FULL_FIELDS = [] {
    Record fields{.age = "99"};
    for (const models::Field& field : FIELDS) {
        if (!field.number) {
            fields.*field.entry = std::string(field.width, 'F');
        }
    }
    return fields;
}();
const std::string FULL_FIELDS_IMAGE = Image(FULL_FIELDS).replace(layout::TAIL_OFFSET, layout::TAIL_WIDTH, "\x01\x02");

// A record with its age replaced.
Record Aged(Record fields, const std::string& age)
{
    fields.age = age;
    return fields;
}

// Records of which only some fields are given, every other one empty: what
// a datagram that stops short of the others brings.
Record NameOnly(const std::string& name)
{
    Record fields = Cleared();
    fields.name = name;
    return fields;
}
const Record CY = NameOnly("Cy");
const Record WITH_ONLY_A_NAME = NameOnly("Just a name");

// The fields that a datagram of a record's first bytes, up to end, brings:
// each that lies wholly before end as the record has it, every other one
// empty.
Record Before(const Record& fields, std::size_t end)
{
    Record brought = Cleared();
    for (const models::Field& field : FIELDS) {
        if (field.offset + field.width <= end) {
            brought.*field.entry = fields.*field.entry;
        }
    }
    return brought;
}
const Record BOB_AGED_7 = {.name = "Bob", .age = "7"};

// A line from textdrop across every field up to the address and into it:
// the name full, the age 1, the address's first bytes, every other text
// empty.
const Record ACROSS = [] {
    Record fields = Cleared();
    fields.name = std::string(layout::NAME_WIDTH, 'F');
    fields.address = "VWXYZ";
    fields.age = "1";
    return fields;
}();

INSTANTIATE_TEST_SUITE_P(
    Images, CardcatchReceives,
    ::testing::Values(
        ReceiverCase{.name = "SampleRecord", .datagram = Image(Record{}), .shown = Shown(Record{})},
        ReceiverCase{.name = "Empty", .datagram = "", .shown = Shown(Cleared())},
        ReceiverCase{.name = "CutAtTheAddress", .datagram = Image(BOB_AGED_7).substr(0, layout::ADDRESS_OFFSET),
                     .shown = Shown(Before(BOB_AGED_7, layout::ADDRESS_OFFSET))},
        ReceiverCase{.name = "AgeReachedInPart",
                     .datagram = Image(Aged(CY, std::to_string(0x04030201))).substr(0, layout::AGE_OFFSET + 2),
                     .shown = Shown(Aged(CY, std::to_string(0x0201)))},
        ReceiverCase{.name = "MinusOne", .datagram = Image({.age = "-1"}), .shown = Shown({.age = "-1"})},
        ReceiverCase{.name = "MostNegative", .datagram = Image({.age = std::to_string(INT32_MIN)}),
                     .shown = Shown({.age = std::to_string(INT32_MIN)})},
        ReceiverCase{.name = "FullFieldsShownToTheirWidth", .datagram = FULL_FIELDS_IMAGE, .shown = Shown(FULL_FIELDS)},
        ReceiverCase{.name = "ControlBytesUnchanged", .datagram = Image({.name = "a\nb", .address = "c\td\x1b", .age = "1"}),
                     .shown = Shown({.name = "a\nb", .address = "c\td\x1b", .age = "1"})},
        ReceiverCase{.name = "OneByteTooLongRefused", .datagram = Image(Record{}) + "!",
                     .shown = "Receive failed\n", .exitStatus = 1},
        ReceiverCase{.name = "FarTooLongRefused", .datagram = std::string(1000, 'z'),
                     .shown = "Receive failed\n", .exitStatus = 1},
        // A line from textdrop, taken as an image.
        ReceiverCase{.name = "ShortLine", .datagram = WITH_ONLY_A_NAME.name, .shown = Shown(WITH_ONLY_A_NAME)},
        ReceiverCase{.name = "LineAcrossTheFieldsIntoTheAddress",
                     .datagram = Image(ACROSS).substr(0, layout::ADDRESS_OFFSET + ACROSS.address.size()),
                     .shown = Shown(ACROSS)}),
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
    int receiverStatus = 0;
};

class ReceiverAndSender : public MessagePortTest, public ::testing::WithParamInterface<PairCase> {};

// Neither writes to standard error; the sender ends with status 0.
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
    EXPECT_EQ(receiver.exitStatus, c.receiverStatus);
    ASSERT_TRUE(sender.finished);
    EXPECT_EQ(sender.output, AsConsoleWrites(c.sent));
    EXPECT_EQ(sender.errors, "");
    EXPECT_EQ(sender.exitStatus, 0);
}

const std::string TEXTDROP_SENT = SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING;
const std::string CARDDROP_SENT = CarddropOutput(Prompts(Record{}), "Message sent\n");

// The image taken as a line: the name, up to its first zero byte, where the
// record is no longer than textcatch's longest text; a longer one refused.
PairCase TextcatchGivenACarddropImage()
{
    const std::string image = models::Sent(Record{});
    const bool fits = image.size() <= layout::LONGEST_TEXT;
    return {.name = fits ? "TextcatchShowsTheNameOfACarddropImage" : "TextcatchRefusesACarddropImageLongerThanItTakes",
            .receiver = Program("textcatch"), .sender = Program("carddrop"), .input = Input(Record{}),
            .sent = CARDDROP_SENT,
            .shown = fits ? "Message received:   " + models::UpToZero(image) + "\n" : "Receive failed\n",
            .receiverStatus = fits ? 0 : 1};
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ReceiverAndSender,
    ::testing::Values(
        PairCase{.name = "TextcatchShowsWhatTextdropSends", .receiver = Program("textcatch"),
                 .sender = Program("textdrop"), .input = "  from one console to the other\t\n", .sent = TEXTDROP_SENT,
                 .shown = "Message received:     from one console to the other\t\n"},
        PairCase{.name = "CardcatchShowsWhatCarddropSends", .receiver = Program("cardcatch"),
                 .sender = Program("carddrop"), .input = Input(Record{}), .sent = CARDDROP_SENT,
                 .shown = Shown(Record{})},
        TextcatchGivenACarddropImage()),
    CaseName);

}  // namespace
}  // namespace e2e
