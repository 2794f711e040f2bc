// The programs against the worst that a sender on the port or standard
// input can deliver: every datagram length around the receivers' limits,
// huge and binary entries, input that ends anywhere, and standard streams
// that are closed from the start. Each run must end as the console texts
// say, with the right status, and never hang.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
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
    for (std::size_t power = 256; power / 2 <= LARGEST_DATAGRAM; power *= 2) {
        for (const std::size_t length : {power - 1, power, power + 1}) {
            if (length <= LARGEST_DATAGRAM) {
                lengths.insert(length);
            }
        }
    }
    lengths.insert(LARGEST_DATAGRAM - 1);
    lengths.insert(LARGEST_DATAGRAM);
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

// A line longer than one datagram carries: textdrop's send is refused and
// carddrop's entry ends the run, before anything is sent. Each reads the
// line only to one byte past that length, and a carriage return there only
// as far as it takes to see that no line feed follows: the rest of the
// line is left for the closing pause. Standard input stays open, so that
// only the rest of the line can end the pause: one key and the line feed,
// so that one byte read past the limit leaves the pause the line feed alone.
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

const std::string TEXTDROP_REFUSED = SENDER_BANNER + TEXT_PROMPT + SEND_FAILED + CLOSING;
const std::string CARDDROP_NAME_REFUSED =
    SENDER_BANNER + RECORD_PROMPTS_HEAD + "Customer name:\t\t" + ENTRY_TOO_LONG_REASON + CLOSING;

INSTANTIATE_TEST_SUITE_P(
    Lines, LongLines,
    ::testing::Values(
        LongLineCase{.name = "TextdropLineOneByteLonger", .program = Program("textdrop"),
                     .input = std::string(LARGEST_DATAGRAM + 1, 'M') + "k\n", .output = TEXTDROP_REFUSED},
        LongLineCase{.name = "TextdropCarriageReturnPastTheLimitWithoutLineFeed", .program = Program("textdrop"),
                     .input = std::string(LARGEST_DATAGRAM, 'M') + "\rk\n", .output = TEXTDROP_REFUSED},
        LongLineCase{.name = "CarddropNameOneByteLonger", .program = Program("carddrop"),
                     .input = std::string(LARGEST_DATAGRAM + 1, 'N') + "k\n", .output = CARDDROP_NAME_REFUSED},
        LongLineCase{.name = "CarddropCarriageReturnPastTheLimitWithoutLineFeed", .program = Program("carddrop"),
                     .input = std::string(LARGEST_DATAGRAM, 'N') + "\rk\n", .output = CARDDROP_NAME_REFUSED},
        LongLineCase{.name = "CarddropAgeOneByteLonger", .program = Program("carddrop"),
                     .input = "Ann\n1 Main St\n" + std::string(LARGEST_DATAGRAM + 1, '4') + "k\n",
                     .output = SENDER_BANNER + RECORD_PROMPTS_HEAD +
                               "Customer name:\t\tCustomer address:\tCustomer age:\t\t" + ENTRY_TOO_LONG_REASON +
                               CLOSING}),
    CaseName);

// The image carddrop must send for the entries. The ages of these tests lie
// in range, where atoi is the rule.
std::string ImageOf(const models::Entries& entries)
{
    return models::ImageOf(entries, std::atoi(entries.age.c_str()));
}

TEST_F(HostileInput, CarddropInputEndingAtEveryPosition)
{
    const std::string input = "Ann\r\n1 Main St\n-42 \n";
    for (std::size_t end = 0; end <= input.size(); ++end) {
        SCOPED_TRACE("input ends after " + std::to_string(end) + " bytes");
        const SenderRun run = RunSender({.command = Program("carddrop")}, input.substr(0, end));
        ASSERT_TRUE(run.outcome.finished);
        EXPECT_EQ(run.outcome.output, AsConsoleWrites(SENDER_BANNER + RECORD_PROMPTS_HEAD +
                                          RECORD_PROMPTS + "Message sent\n" +
                                          CLOSING));
        EXPECT_EQ(run.outcome.exitStatus, 0);
        ASSERT_EQ(run.datagrams.size(), 1u);
        EXPECT_EQ(run.datagrams[0], ImageOf(EntriesOf(input.substr(0, end), CONTROL_Z_ENDS_INPUT)));
    }
}

TEST_F(HostileInput, CarddropBinaryEntries)
{
    for (unsigned seed = 0; seed < 20; ++seed) {
        // Three lines of noise with its line feeds taken out, from 1 byte to
        // 2 bytes longer than the address field, so that names and addresses
        // are cut among them.
        std::string input;
        for (int line = 0; line < 3; ++line) {
            std::string noise = Noise(1 + (seed * 7 + line * 11) % (layout::ADDRESS_WIDTH + 2), seed * 3 + line);
            std::replace(noise.begin(), noise.end(), '\n', '\x7f');
            input += noise + "\n";
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        const SenderRun run = RunSender({.command = Program("carddrop")}, input);
        ASSERT_TRUE(run.outcome.finished);
        EXPECT_EQ(run.outcome.exitStatus, 0);
        ASSERT_EQ(run.datagrams.size(), 1u);
        EXPECT_EQ(run.datagrams[0], ImageOf(EntriesOf(input, CONTROL_Z_ENDS_INPUT)));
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
                   .output = SENDER_BANNER + RECORD_PROMPTS_HEAD + "Customer name:\t\t" + NO_INPUT_REASON + CLOSING,
                   .errors = "carddrop: " + NO_INPUT_ERROR, .exitStatus = 1},
        ClosedCase{.name = "TextcatchNoInput", .program = Program("textcatch"), .receiver = true, .inputClosed = true,
                   .datagram = "hi", .output = RECEIVER_BANNER + WAITING + "Message received:   hi\n" + CLOSING,
                   .exitStatus = 0},
        ClosedCase{.name = "CardcatchNoInput", .program = Program("cardcatch"), .receiver = true, .inputClosed = true,
                   .datagram = "Ann", .output = RECEIVER_BANNER + WAITING + Shown("Ann", "", "0") + CLOSING,
                   .exitStatus = 0},
        ClosedCase{.name = "TextdropNoOutput", .program = Program("textdrop"), .outputClosed = true,
                   .input = "quiet\n", .datagram = "quiet",
                   .errors = "textdrop: cannot write to standard output: Bad file descriptor\n", .exitStatus = 1},
        ClosedCase{.name = "CarddropNoOutput", .program = Program("carddrop"), .outputClosed = true,
                   .input = "Ann\n1 Main St\n42\n", .datagram = Image("Ann", 42, "1 Main St"),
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
                   .datagram = "Ann", .output = RECEIVER_BANNER + WAITING + Shown("Ann", "", "0") + CLOSING,
                   .exitStatus = 0}),
    CaseName);

}  // namespace
}  // namespace e2e
