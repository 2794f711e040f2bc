// textdrop and textcatch as processes, each against a peer socket of the
// test. The two against each other are a row of the pair table in
// record_pair_test.cpp.
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

using TextPair = MessagePortTest;

using namespace std::string_literals;

// One run of textdrop: what it reads and what must reach the peer socket. The name also becomes
// part of the test's name through CaseName.
struct LineCase {
    const char* name;
    std::string input;    // standard input, to its end
    std::string payload;  // the one datagram that must arrive
};

class TextdropSends : public MessagePortTest, public ::testing::WithParamInterface<LineCase> {};

// Runs textdrop once for each row. The expected screen text is the same for every row, since the
// typed line must appear only in the datagram and not in the program's output. Rows whose input
// holds nothing after the line also show that the closing pause ends at the end of input.
TEST_P(TextdropSends, TheLineAsOneDatagramAndSaysSo)
{
    const SenderRun run = RunSender({.command = Program("textdrop")}, GetParam().input);
    // Output and exit status mean something only once the program has ended by itself.
    ASSERT_TRUE(run.outcome.finished);
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING));
    EXPECT_EQ(run.outcome.errors, "");
    EXPECT_EQ(run.outcome.exitStatus, 0);
    // Stops the test here unless exactly one datagram came, which also guards the index below. An
    // empty line still counts: it must arrive as one datagram of zero bytes.
    ASSERT_EQ(run.datagrams.size(), 1u);
    EXPECT_EQ(run.datagrams[0], GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextdropSends,
    ::testing::Values(
        LineCase{.name = "Plain", .input = "hello\nx\n", .payload = "hello"},
        LineCase{.name = "EnterAtOnce", .input = "\n", .payload = ""},
        LineCase{.name = "EndOfInputAtOnce", .input = "", .payload = ""},
        LineCase{.name = "EndOfInputWithoutLineFeed", .input = "partial", .payload = "partial"},
        LineCase{.name = "SpacesAndTabsKept", .input = "  two\tcolumns  \n", .payload = "  two\tcolumns  "},
        LineCase{.name = "CarriageReturnBeforeLineFeedDropped", .input = "typed on Windows\r\n",
                 .payload = "typed on Windows"},
        LineCase{.name = "CarriageReturnElsewhereKept", .input = "a\rb\r\r\n", .payload = "a\rb\r"},
        LineCase{.name = "CarriageReturnAtEndOfInputKept", .input = "last\r", .payload = "last\r"},
        LineCase{.name = "ControlZ", .input = "before\x1a" "after\n",
                 .payload = CONTROL_Z_ENDS_INPUT ? "before" : "before\x1a" "after"},
        LineCase{.name = "ZeroAndHighBytesKept", .input = "nul\0inside \xc3\xa9\xff\n"s,
                 .payload = "nul\0inside \xc3\xa9\xff"s},
        LineCase{.name = "LongerThanTextcatchTakes", .input = std::string(layout::LONGEST_TEXT + 1, 'L') + "\n",
                 .payload = std::string(layout::LONGEST_TEXT + 1, 'L')}),
    CaseName);

// UDP reports no delivery, so "Message sent" and exit status 0 mean that the datagram went out,
// not that a receiver took it.
TEST_F(TextPair, TextdropWithNoReceiverStillSaysSent)
{
    const Outcome outcome = harness::RunToEnd({.command = Program("textdrop")}, "nobody listens\n");
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING));
    EXPECT_EQ(outcome.exitStatus, 0);
}

class TextcatchReceives : public MessagePortTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(TextcatchReceives, OneDatagramAndShowsIt)
{
    ExpectReceiverRun(Program("textcatch"), GetParam());
}

// The length rows sit on both sides of the limit: the longest text is shown whole, and one byte
// more is refused with exit status 1 instead of being cut. Control bytes stay as they came because
// standard output is not a terminal here; terminal_test.cpp covers the escaped forms.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, TextcatchReceives,
    ::testing::Values(
        ReceiverCase{.name = "Plain", .datagram = "hello", .shown = "Message received:   hello\n"},
        ReceiverCase{.name = "Empty", .datagram = "", .shown = "Message received:   \n"},
        ReceiverCase{.name = "LongestTextWhole", .datagram = std::string(layout::LONGEST_TEXT, 'n'),
                     .shown = "Message received:   " + std::string(layout::LONGEST_TEXT, 'n') + "\n"},
        ReceiverCase{.name = "OneByteLongerRefused", .datagram = std::string(layout::LONGEST_TEXT + 1, 'h'),
                     .shown = "Receive failed\n", .exitStatus = 1},
        ReceiverCase{.name = "FarTooLongRefused", .datagram = std::string(layout::LARGEST_DATAGRAM, 'f'),
                     .shown = "Receive failed\n", .exitStatus = 1},
        ReceiverCase{.name = "ShownUpToFirstZeroByte", .datagram = "ab\0cd"s, .shown = "Message received:   ab\n"},
        ReceiverCase{.name = "LineFeedUnchanged", .datagram = "hi\nSocket closed",
                     .shown = "Message received:   hi\nSocket closed\n"},
        ReceiverCase{.name = "ControlBytesUnchanged", .datagram = "one\ntwo\tthree\r\x1b[0m\x7f",
                     .shown = "Message received:   one\ntwo\tthree\r\x1b[0m\x7f\n"}),
    CaseName);

TEST_F(TextPair, TextcatchShowsOnlyTheFirstDatagram)
{
    harness::ChildProcess receiver({.command = Program("textcatch")});
    ASSERT_TRUE(harness::WaitForMessagePort());
    harness::SendToMessagePort("first");
    // The closing prompt proves that the first datagram has been received and shown before the
    // second one is sent.
    ASSERT_TRUE(receiver.ReadOutputUntil(AsConsoleWrites("(press a key to continue)\n")));
    harness::SendToMessagePort("second");
    // The key comes after the second datagram, so the program is still running in its closing
    // pause when that one is sent.
    receiver.Write("x\n");
    ASSERT_TRUE(receiver.Finish());
    EXPECT_EQ(receiver.outputSoFar, AsConsoleWrites(RECEIVER_BANNER + WAITING + "Message received:   first\n" + CLOSING));
}

// The receiver listens on the loopback address only: a datagram sent to
// another address of this computer does not reach it.
TEST_F(TextPair, TextcatchTakesNoDatagramSentToAnotherAddress)
{
    harness::ChildProcess receiver({.command = Program("textcatch")});
    // The key can be written ahead: textcatch reads no input before its closing pause, so the line
    // waits there until then.
    receiver.Write("x\n");
    receiver.CloseInput();
    // A datagram sent before the port is bound would be lost, and the receiver would go on
    // waiting.
    ASSERT_TRUE(harness::WaitForMessagePort());
    // This one must go first. A receiver bound to every address would take it and show its text,
    // and the comparison below would fail.
    harness::SendToMessagePort("to another address", "127.0.0.2");
    harness::SendToMessagePort("to the loopback address");
    ASSERT_TRUE(receiver.Finish());
    EXPECT_EQ(receiver.outputSoFar, AsConsoleWrites(RECEIVER_BANNER + WAITING + "Message received:   to the loopback address\n" + CLOSING));
}

}  // namespace
}  // namespace e2e
