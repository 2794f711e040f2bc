// The programs against the worst that a sender on the port or standard
// input can deliver: every datagram length around the receivers' limits,
// huge and binary entries, input that ends anywhere, and standard streams
// that are closed from the start. Each run must end as the console texts
// say, with the right status, and never hang.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

using namespace std::string_literals;
using HostileInput = MessagePortTest;

// Every length from 0 to twice the longest datagram a receiver takes, and
// each power of two up to the largest datagram with its neighbours, and the
// largest datagram itself.
std::set<std::size_t> SweptLengths()
{
    std::set<std::size_t> lengths;
    for (std::size_t length = 0; length <= 2 * std::max(layout::LONGEST_TEXT, layout::RECORD_SIZE); ++length) {
        lengths.insert(length);
    }
    for (std::size_t power = 256; power / 2 <= layout::LARGEST_DATAGRAM; power *= 2) {
        for (const std::size_t length : {power - 1, power, power + 1}) {
            if (length <= layout::LARGEST_DATAGRAM) {
                lengths.insert(length);
            }
        }
    }
    lengths.insert(layout::LARGEST_DATAGRAM - 1);
    lengths.insert(layout::LARGEST_DATAGRAM);
    return lengths;
}

// Bytes of every value, zero bytes and line breaks included, the same on
// every run.
std::string Noise(std::size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

using models::EntriesOf;
using models::ShownFor;
using models::UpToZero;

// Sends the receiver a datagram of every swept length: one of up to largest
// bytes is shown as shownFor gives it and ends with 0, a longer one is
// refused and ends with 1. The sweep stops at the first length that fails.
void SweepDatagramLengths(const Command& program, std::size_t largest,
                          std::string (*shownFor)(const std::string& datagram))
{
    for (const std::size_t length : SweptLengths()) {
        SCOPED_TRACE("datagram of " + std::to_string(length) + " bytes");
        const std::string datagram = Noise(length, static_cast<unsigned>(length));
        const bool fits = length <= largest;
        ExpectReceiverRun(program, {.name = "",
                                    .datagram = datagram,
                                    .shown = fits ? shownFor(datagram) : "Receive failed\n",
                                    .exitStatus = fits ? 0 : 1});
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST_F(HostileInput, TextcatchSweepOfDatagramLengths)
{
    SweepDatagramLengths(Program("textcatch"), layout::LONGEST_TEXT,
                         [](const std::string& datagram) { return "Message received:   " + UpToZero(datagram) + "\n"; });
}

TEST_F(HostileInput, CardcatchSweepOfDatagramLengths)
{
    SweepDatagramLengths(Program("cardcatch"), layout::RECORD_SIZE, ShownFor);
}

TEST_F(HostileInput, TextdropRefusesATenMegabyteLineCleanly)
{
    const SenderRun run = RunSender({.command = Program("textdrop")}, std::string(10'000'000, 'x') + "\n");
    ASSERT_TRUE(run.outcome.finished);
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(SENDER_BANNER + TEXT_PROMPT + SEND_FAILED + CLOSING));
    EXPECT_EQ(run.outcome.errors, "");
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_TRUE(run.datagrams.empty());
}

// What ends a line of input: a line feed, CR LF, or the end of input.
struct LineEnd {
    const char* name;
    const char* bytes;
};

const LineEnd LINE_ENDS[] = {{"LineFeed", "\n"}, {"CrLf", "\r\n"}, {"EndOfInput", ""}};

// A text repeated and cut to length bytes.
std::string Repeated(const std::string& text, std::size_t length)
{
    if (text.empty()) {
        // The limit rows are made from the sample's entries, before any test
        // runs: an empty one would repeat to nothing for ever.
        std::fputs("hostile_input_test: the sample record has an empty entry to repeat\n", stderr);
        std::abort();
    }
    std::string repeated;
    while (repeated.size() < length) {
        repeated += text;
    }
    return repeated.substr(0, length);
}

// A field's key as the start of a case's name: "name" as "Name".
std::string Capitalised(std::string_view key)
{
    std::string word(key);
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// A sender's run at one of its bounds: its input, to its end, its whole
// output, the datagram it must send (or none) and its status.
struct BoundCase {
    std::string name;
    Command program;
    std::string input;
    std::string output;
    std::optional<std::string> datagram;
    int exitStatus;
};

const std::string TEXTDROP_SENT = SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING;
const std::string TEXTDROP_REFUSED = SENDER_BANNER + TEXT_PROMPT + SEND_FAILED + CLOSING;

// carddrop's run on the sample record with the field's entry replaced, as
// the line end ends it, where that entry is taken: with a line feed or CR LF
// every entry is typed; at the end of input the entries after it are not.
BoundCase CarddropTakes(std::string name, const models::Field& field, const std::string& entry,
                        const LineEnd& end)
{
    Record entries;
    entries.*field.entry = entry;
    const std::string input = *end.bytes == '\0' ? models::InputThrough(entries, field, "") : Input(entries, end.bytes);
    const Record typed = models::EntriesOf(input, CONTROL_Z_ENDS_INPUT);
    return {.name = std::move(name),
            .program = Program("carddrop"),
            .input = input,
            .output = SENDER_BANNER + RECORD_PROMPTS_HEAD + Prompts(typed) + "Message sent\n" + CLOSING,
            .datagram = models::Sent(typed),
            .exitStatus = 0};
}

// carddrop's run on these entries that ends at the field's entry, too long
// for any datagram: the prompts before it, each with its note, then its own
// prompt and the reason.
std::string CarddropRefused(const Record& entries, const models::Field& field)
{
    return SENDER_BANNER + RECORD_PROMPTS_HEAD + models::PromptsBefore(entries, &field) + std::string(field.prompt) +
           ENTRY_TOO_LONG_REASON + CLOSING;
}

// Every bound of a sender's line, each ended in every way, at the bound and
// one byte past it; the entries are the sample's repeated to the length.
// textdrop sends a line of the largest datagram and refuses one byte more;
// carddrop takes each entry line as long and ends the run, sending nothing,
// on one byte more; and it keeps a text as long as its field keeps whole,
// and cuts one byte more, with a note.
std::vector<BoundCase> Bounds()
{
    constexpr std::size_t LIMIT = layout::LARGEST_DATAGRAM;
    std::vector<BoundCase> cases;
    for (const LineEnd& end : LINE_ENDS) {
        const std::string then = std::string("Then") + end.name;
        cases.push_back({.name = "TextdropLineAtTheLimit" + then + "Sent",
                         .program = Program("textdrop"),
                         .input = std::string(LIMIT, 'M') + end.bytes,
                         .output = TEXTDROP_SENT,
                         .datagram = std::string(LIMIT, 'M'),
                         .exitStatus = 0});
        cases.push_back({.name = "TextdropLineOneByteOverTheLimit" + then + "Refused",
                         .program = Program("textdrop"),
                         .input = std::string(LIMIT + 1, 'M') + end.bytes,
                         .output = TEXTDROP_REFUSED,
                         .datagram = std::nullopt,
                         .exitStatus = 1});
        for (const models::Field& field : FIELDS) {
            const std::string sample = Record{}.*field.entry;
            const std::string key = Capitalised(field.key);
            cases.push_back(CarddropTakes("Carddrop" + key + "LineAtTheLimit" + then + "Taken", field,
                                          Repeated(sample, LIMIT), end));
            Record entries;
            entries.*field.entry = Repeated(sample, LIMIT + 1);
            cases.push_back({.name = "Carddrop" + key + "LineOneByteOverTheLimit" + then + "Refused",
                             .program = Program("carddrop"),
                             .input = models::InputThrough(entries, field, end.bytes),
                             .output = CarddropRefused(entries, field),
                             .datagram = std::nullopt,
                             .exitStatus = 1});
            if (!field.number) {
                const std::size_t longest = field.width - 1;
                cases.push_back(CarddropTakes("Carddrop" + key + "AsLongAsItsFieldKeeps" + then + "Whole", field,
                                              Repeated(sample, longest), end));
                cases.push_back(CarddropTakes("Carddrop" + key + "OneByteLongerThanItsFieldKeeps" + then + "Cut",
                                              field, Repeated(sample, longest + 1), end));
            }
        }
    }
    return cases;
}

class AtTheBounds : public MessagePortTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(AtTheBounds, SendersAtEachBound)
{
    const BoundCase& c = GetParam();
    const SenderRun run = RunSender({.command = c.program}, c.input);
    ASSERT_TRUE(run.outcome.finished);
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(c.output));
    EXPECT_EQ(run.outcome.errors, "");
    EXPECT_EQ(run.outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(run.datagrams, c.datagram ? std::vector<std::string>{*c.datagram} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lines, AtTheBounds, ::testing::ValuesIn(Bounds()), CaseName);

// A line longer than one datagram carries: textdrop's send is refused and
// carddrop's entry ends the run, before anything is sent. Each reads the
// line only to one byte past that length, and a carriage return there only
// as far as it takes to see that no line feed follows: the rest of the
// line is left for the closing pause. Standard input stays open, so that
// only the rest of the line can end the pause: one key and the line feed.
struct LongLineCase {
    const char* name;
    Command program;
    std::string input;
    std::string output;
};

class LongLines : public MessagePortTest, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLines, AreRefusedWithTheRestLeftForTheClosingPause)
{
    const LongLineCase& c = GetParam();
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    ASSERT_TRUE(messagePortSocket.valid());
    harness::ChildProcess program({.command = c.program});
    program.Write(c.input);
    ASSERT_TRUE(program.Finish()) << "the closing pause got no key: more of the line than its limit was read";
    EXPECT_EQ(program.outputSoFar, AsConsoleWrites(c.output));
    EXPECT_EQ(program.errorsSoFar, "");
    EXPECT_EQ(program.exitStatus, 1);
    EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), std::nullopt);
}

// carddrop's run on the sample record whose field's entry is line, followed
// by rest.
LongLineCase CarddropLongLine(const char* name, const models::Field& field, const std::string& line,
                              const std::string& rest)
{
    Record entries;
    entries.*field.entry = line;
    return {.name = name,
            .program = Program("carddrop"),
            .input = models::InputThrough(entries, field, rest),
            .output = CarddropRefused(entries, field)};
}

const models::Field& NAME = FieldOf(&Record::name);
const models::Field& AGE = FieldOf(&Record::age);

INSTANTIATE_TEST_SUITE_P(
    Lines, LongLines,
    ::testing::Values(
        LongLineCase{.name = "TextdropLineOneByteOverTheLimitThenKAndLineFeed", .program = Program("textdrop"),
                     .input = std::string(layout::LARGEST_DATAGRAM + 1, 'M') + "k\n", .output = TEXTDROP_REFUSED},
        LongLineCase{.name = "TextdropLineAtTheLimitThenCarriageReturnKAndLineFeed", .program = Program("textdrop"),
                     .input = std::string(layout::LARGEST_DATAGRAM, 'M') + "\rk\n", .output = TEXTDROP_REFUSED},
        CarddropLongLine("CarddropNameLineOneByteOverTheLimitThenKAndLineFeed", NAME,
                         std::string(layout::LARGEST_DATAGRAM + 1, 'N'), "k\n"),
        CarddropLongLine("CarddropNameLineAtTheLimitThenCarriageReturnKAndLineFeed", NAME,
                         std::string(layout::LARGEST_DATAGRAM, 'N'), "\rk\n"),
        CarddropLongLine("CarddropAgeLineOneByteOverTheLimitThenKAndLineFeed", AGE,
                         std::string(layout::LARGEST_DATAGRAM + 1, '4'), "k\n")),
    CaseName);

// Input that ends after every byte of the entries, ended by line feeds or
// by CR LF: the entries that the input ends before are empty, and what it
// ends inside is the last entry. The input holds every field's entry, the
// age among them, so that every one is tried.
TEST_F(HostileInput, CarddropInputEndingAtEveryPosition)
{
    const Record entries{.age = "-42 "};
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string input = Input(entries, lineEnd);
        ASSERT_EQ(models::EntriesOf(input), entries) << "the input does not hold every entry";
        for (std::size_t end = 0; end <= input.size(); ++end) {
            SCOPED_TRACE("input ends after " + std::to_string(end) + " bytes of " + ::testing::PrintToString(input));
            const Record typed = models::EntriesOf(input.substr(0, end), CONTROL_Z_ENDS_INPUT);
            const SenderRun run = RunSender({.command = Program("carddrop")}, input.substr(0, end));
            ASSERT_TRUE(run.outcome.finished);
            EXPECT_EQ(run.outcome.output,
                      AsConsoleWrites(SENDER_BANNER + RECORD_PROMPTS_HEAD + Prompts(typed) + "Message sent\n" + CLOSING));
            EXPECT_EQ(run.outcome.exitStatus, 0);
            ASSERT_EQ(run.datagrams.size(), 1u);
            EXPECT_EQ(run.datagrams[0], models::Sent(typed));
        }
    }
}

TEST_F(HostileInput, CarddropBinaryEntries)
{
    std::size_t widestText = 0;
    for (const models::Field& field : FIELDS) {
        widestText = field.number ? widestText : std::max(widestText, field.width);
    }
    for (unsigned seed = 0; seed < 20; ++seed) {
        // A line of noise for every entry, with its line feeds taken out,
        // from 1 byte to 2 bytes longer than the widest text field, so that
        // texts are cut among them.
        std::string input;
        for (unsigned line = 0; line < std::size(FIELDS); ++line) {
            std::string noise = Noise(1 + (seed * 7 + line * 11) % (widestText + 2), seed * 3 + line);
            std::replace(noise.begin(), noise.end(), '\n', '\x7f');
            input += noise + "\n";
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        const SenderRun run = RunSender({.command = Program("carddrop")}, input);
        ASSERT_TRUE(run.outcome.finished);
        EXPECT_EQ(run.outcome.exitStatus, 0);
        ASSERT_EQ(run.datagrams.size(), 1u);
        EXPECT_EQ(run.datagrams[0], models::Sent(EntriesOf(input, CONTROL_Z_ENDS_INPUT)));
    }
}

// A run with some of the standard streams closed from the start. A row
// names the streams it closes and leaves out what it does not use.
struct ClosedCase {
    const char* name;
    Command program;
    bool receiver = false;
    bool inputClosed = false;
    bool outputClosed = false;
    bool errorsClosed = false;
    std::string input = "";                    // for a sender with its input open
    std::optional<std::string> datagram = {};  // what must cross the port, if anything
    std::string output = "";                   // for a program with its output open
    std::string errors = "";
    int exitStatus;
};

class ClosedStreams : public MessagePortTest, public ::testing::WithParamInterface<ClosedCase> {};

// With standard input closed a sender cannot read its entry and sends
// nothing, while a receiver's closing pause returns at once. With standard
// output closed nothing shows, the exchange still takes place, and the run
// says on standard error why it fails. With standard input and standard
// error closed, the kernel would give the socket one of their numbers: it
// must land above them.
TEST_P(ClosedStreams, FailOnlyWhereTheStreamIsNeeded)
{
    const ClosedCase& c = GetParam();
    const Launch launch{
        .command = c.program, .inputClosed = c.inputClosed, .outputClosed = c.outputClosed, .errorsClosed = c.errorsClosed};
    const Outcome outcome = RunEitherSide(launch, c.receiver, c.input, c.datagram);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(c.outputClosed ? "" : c.output));
    EXPECT_EQ(outcome.errors, AsConsoleWrites(c.errors));
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
}

// The C runtime's reason for a read from a standard input that is not
// there: POSIX says EBADF; Windows' runtime, as Wine runs it, EINVAL.
#ifdef TESTED_ON_WINDOWS
const std::string NO_INPUT_ERROR = "cannot read standard input: Invalid argument\n";
#else
const std::string NO_INPUT_ERROR = "cannot read standard input: Bad file descriptor\n";
#endif

INSTANTIATE_TEST_SUITE_P(
    Programs, ClosedStreams,
    ::testing::Values(
        ClosedCase{.name = "TextdropNoInput", .program = Program("textdrop"), .inputClosed = true,
                   .output = SENDER_BANNER + TEXT_PROMPT + NO_INPUT_REASON + CLOSING,
                   .errors = "textdrop: " + NO_INPUT_ERROR, .exitStatus = 1},
        ClosedCase{.name = "CarddropNoInput", .program = Program("carddrop"), .inputClosed = true,
                   .output = SENDER_BANNER + RECORD_PROMPTS_HEAD + FIRST_PROMPT + NO_INPUT_REASON + CLOSING,
                   .errors = "carddrop: " + NO_INPUT_ERROR, .exitStatus = 1},
        ClosedCase{.name = "TextcatchNoInput", .program = Program("textcatch"), .receiver = true, .inputClosed = true,
                   .datagram = "hi", .output = RECEIVER_BANNER + WAITING + "Message received:   hi\n" + CLOSING,
                   .exitStatus = 0},
        ClosedCase{.name = "CardcatchNoInput", .program = Program("cardcatch"), .receiver = true, .inputClosed = true,
                   .datagram = Image(Record{}), .output = RECEIVER_BANNER + WAITING + Shown(Record{}) + CLOSING,
                   .exitStatus = 0},
        ClosedCase{.name = "TextdropNoOutput", .program = Program("textdrop"), .outputClosed = true,
                   .input = "quiet\n", .datagram = "quiet",
                   .errors = "textdrop: cannot write to standard output: Bad file descriptor\n", .exitStatus = 1},
        ClosedCase{.name = "CarddropNoOutput", .program = Program("carddrop"), .outputClosed = true,
                   .input = Input(Record{}), .datagram = Image(Record{}),
                   .errors = "carddrop: cannot write to standard output: Bad file descriptor\n", .exitStatus = 1},
        ClosedCase{.name = "TextcatchNoOutput", .program = Program("textcatch"), .receiver = true, .outputClosed = true,
                   .datagram = "unseen",
                   .errors = "textcatch: the message that arrived could not be shown: "
                             "cannot write to standard output: Bad file descriptor\n",
                   .exitStatus = 1},
        ClosedCase{.name = "CardcatchNoOutput", .program = Program("cardcatch"), .receiver = true, .outputClosed = true,
                   .datagram = "unseen",
                   .errors = "cardcatch: the message that arrived could not be shown: "
                             "cannot write to standard output: Bad file descriptor\n",
                   .exitStatus = 1},
        ClosedCase{.name = "TextcatchNoInputNoErrors", .program = Program("textcatch"), .receiver = true,
                   .inputClosed = true, .errorsClosed = true,
                   .datagram = "hi", .output = RECEIVER_BANNER + WAITING + "Message received:   hi\n" + CLOSING,
                   .exitStatus = 0},
        ClosedCase{.name = "CardcatchNoInputNoErrors", .program = Program("cardcatch"), .receiver = true,
                   .inputClosed = true, .errorsClosed = true,
                   .datagram = Image(Record{}), .output = RECEIVER_BANNER + WAITING + Shown(Record{}) + CLOSING,
                   .exitStatus = 0}),
    CaseName);

}  // namespace
}  // namespace e2e
