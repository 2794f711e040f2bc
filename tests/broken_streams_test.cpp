// Standard streams that fail under the programs: output that cannot be
// written, input that cannot be read, input that is not ready yet, input
// that never ends. A failure is reported as one, on standard error, and no
// datagram is lost or made up.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"
#include "line_input.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using BrokenStreams = MessagePortTest;

struct FullOutputCase {
    const char* name;
    Command program;
    bool receiver = false;
    std::string input = "";  // a sender's entries
    std::string datagram;    // what crosses the port either way
    std::string errors;
};

class OutputToAFullDevice : public MessagePortTest, public ::testing::WithParamInterface<FullOutputCase> {};

// Every write to /dev/full fails with "No space left on device". The
// exchange still takes place; the run then ends with status 1 and says why.
TEST_P(OutputToAFullDevice, IsReportedAndFails)
{
    const FullOutputCase& c = GetParam();
    const Outcome outcome =
        RunEitherSide({.command = c.program, .outputPath = "/dev/full"}, c.receiver, c.input, c.datagram);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.errors, AsConsoleWrites(c.errors));
    EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutputToAFullDevice,
    ::testing::Values(
        FullOutputCase{.name = "Textdrop", .program = Program("textdrop"), .input = "hello\n", .datagram = "hello",
                       .errors = "textdrop: cannot write to standard output: No space left on device\n"},
        FullOutputCase{.name = "Carddrop", .program = Program("carddrop"), .input = Input(Record{}),
                       .datagram = Image(Record{}),
                       .errors = "carddrop: cannot write to standard output: No space left on device\n"},
        FullOutputCase{.name = "Textcatch", .program = Program("textcatch"), .receiver = true, .datagram = "hello",
                       .errors = "textcatch: the message that arrived could not be shown: "
                                 "cannot write to standard output: No space left on device\n"},
        FullOutputCase{.name = "Cardcatch", .program = Program("cardcatch"), .receiver = true,
                       .datagram = Image(Record{}),
                       .errors = "cardcatch: the message that arrived could not be shown: "
                                 "cannot write to standard output: No space left on device\n"}),
    CaseName);

// The failed output is reported before the closing pause waits, so that it
// is there to read before the key is pressed.
TEST_F(BrokenStreams, FailedOutputIsReportedBeforeTheClosingPauseWaits)
{
    harness::ChildProcess sender({.command = Program("textdrop"), .outputPath = "/dev/full"});
    sender.Write("hello\n");
    EXPECT_TRUE(sender.ReadErrorsUntil(
        AsConsoleWrites("textdrop: cannot write to standard output: No space left on device\n")))
        << "no report before the closing pause: " << sender.errorsSoFar;
    EXPECT_TRUE(sender.StillRunningAfter(100ms)) << "the closing pause did not wait";
    sender.Write("x\n");
    ASSERT_TRUE(sender.Finish());
    EXPECT_EQ(sender.exitStatus, 1);
}

struct UnreadableCase {
    const char* name;
    Command program;
    const char* path;
    int flags;
    std::string output;
    std::string errorsStart;
};

class UnreadableInput : public MessagePortTest, public ::testing::WithParamInterface<UnreadableCase> {};

// A read error is no end of input: the sender sends nothing, says why on
// standard error and ends with status 1.
TEST_P(UnreadableInput, SendsNothingAndFails)
{
    const UnreadableCase& c = GetParam();
    const Launch launch{.command = c.program, .inputPath = c.path, .inputFlags = c.flags};
    const SenderRun run = RunSender(launch, "");
    ASSERT_TRUE(run.outcome.finished);
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(c.output));
    EXPECT_TRUE(run.outcome.errors.starts_with(c.errorsStart)) << run.outcome.errors;
    EXPECT_EQ(run.outcome.errors.find('\n'), run.outcome.errors.size() - 1) << "one line: " << run.outcome.errors;
    EXPECT_EQ(run.outcome.exitStatus, 1);
    EXPECT_TRUE(run.datagrams.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInput,
    ::testing::Values(
        UnreadableCase{.name = "TextdropFromADirectory", .program = Program("textdrop"),
                       .path = "/", .flags = O_RDONLY,
                       .output = SENDER_BANNER + TEXT_PROMPT + NO_INPUT_REASON + CLOSING,
                       .errorsStart = "textdrop: cannot read standard input: "},
        UnreadableCase{.name = "TextdropFromAWriteOnlyDescriptor", .program = Program("textdrop"),
                       .path = "/dev/null", .flags = O_WRONLY,
                       .output = SENDER_BANNER + TEXT_PROMPT + NO_INPUT_REASON + CLOSING,
                       .errorsStart = "textdrop: cannot read standard input: "},
        UnreadableCase{.name = "CarddropFromADirectory", .program = Program("carddrop"),
                       .path = "/", .flags = O_RDONLY,
                       .output = SENDER_BANNER + RECORD_PROMPTS_HEAD + FIRST_PROMPT + NO_INPUT_REASON + CLOSING,
                       .errorsStart = "carddrop: cannot read standard input: "}),
    CaseName);

// A sender with its standard input opened without blocking, and the
// message port held by the test.
class NonBlockingInput : public MessagePortTest {
protected:
    harness::Descriptor messagePortSocket;
    std::optional<harness::ChildProcess> sender;

    void SetUp() override
    {
#ifdef TESTED_ON_WINDOWS
        GTEST_SKIP() << "a Windows program's standard input has no non-blocking mode";
#endif
        MessagePortTest::SetUp();
        messagePortSocket = harness::HoldMessagePort();
        ASSERT_TRUE(messagePortSocket.valid());
    }

    // Starts the sender; true once it shows its first prompt, with nothing
    // typed yet.
    bool StartedAtItsPrompt(const char* name, const std::string& prompt)
    {
        sender.emplace(Launch{.command = Program(name), .inputNonBlocking = true});
        return sender->ReadOutputUntil(AsConsoleWrites(SENDER_BANNER + prompt));
    }

    // Waits until the sender has taken what was written and sleeps again,
    // waiting for more; false when PATIENCE runs out first. What was written
    // has woken a sender that was asleep at its read, so the first sleep
    // seen from here on is the wait after it; a launcher such as valgrind
    // may take a while to get there.
    bool TookItAndSleeps()
    {
        const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
        while (!harness::Asleep(sender->pid)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

// Standard input opened without blocking is waited for as a blocking one
// would be: by the entries' reads and by the closing pause. The first entry,
// of exactly the limit and CR LF, comes in two parts, the second of them
// one whole piece of the read and the rest of the entries: after the wait
// that piece ends at the limit, which is no entry past it.
TEST_F(NonBlockingInput, IsWaitedForByAnEntryAtTheLimitAndThePause)
{
    ASSERT_TRUE(StartedAtItsPrompt("carddrop", RECORD_PROMPTS_HEAD + FIRST_PROMPT)) << "no prompt";
    Record entries;
    entries.*FIELDS[0].entry = std::string(layout::LARGEST_DATAGRAM, 'N');
    const std::string input = Input(entries, "\r\n");
    const std::size_t lastPiece = layout::LARGEST_DATAGRAM - LINE_PIECE;
    EXPECT_TRUE(sender->StillRunningAfter(200ms));
    sender->Write(input.substr(0, lastPiece));
    ASSERT_TRUE(TookItAndSleeps()) << "the sender did not wait for the rest of its entry";
    sender->Write(input.substr(lastPiece));
    ASSERT_TRUE(sender->ReadOutputUntil(AsConsoleWrites(CLOSING)));
    EXPECT_TRUE(sender->StillRunningAfter(200ms)) << "the closing pause did not wait";
    sender->Write("x\n");
    ASSERT_TRUE(sender->Finish());
    EXPECT_EQ(sender->outputSoFar, AsConsoleWrites(SENDER_BANNER + RECORD_PROMPTS_HEAD + models::Prompts(entries) +
                                                   "Message sent\n" + CLOSING));
    EXPECT_EQ(sender->errorsSoFar, "");
    EXPECT_EQ(sender->exitStatus, 0);
    EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), models::Sent(entries));
}

// A line that arrives in two writes without blocking, a pause between them
// and the second without a line feed, then the end of input: the wait
// between them sleeps instead of spinning, the read goes on where it was,
// and the line is sent whole. Once the sender has taken "hel" it is seen
// asleep, and then at every look over the pause. A sender that spins,
// whether it reads again and again, polls without a wait or yields the
// processor, is never asleep, however little of the processor a busy
// machine gives it.
TEST_F(NonBlockingInput, InPiecesIsWaitedForAsleepAndSentWhole)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(StartedAtItsPrompt("textdrop", TEXT_PROMPT)) << "no prompt";
    sender->Write("hel");
    ASSERT_TRUE(TookItAndSleeps()) << "the sender never slept after taking \"hel\"";
    int looks = 0, awake = 0;
    for (const auto end = Clock::now() + 500ms; Clock::now() < end; ++looks) {
        awake += harness::Asleep(sender->pid) ? 0 : 1;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(awake, 0) << "the wait for input was awake at " << awake << " of " << looks
                        << " looks over the pause instead of sleeping";
    sender->Write("lo");
    sender->CloseInput();
    ASSERT_TRUE(sender->Finish()) << "the read did not go on after the wait";
    EXPECT_EQ(sender->outputSoFar, AsConsoleWrites(SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING));
    EXPECT_EQ(sender->exitStatus, 0);
    EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), "hello");
}

TEST_F(BrokenStreams, NonBlockingInputIsWaitedForAtAReceiversClosingPause)
{
#ifdef TESTED_ON_WINDOWS
    GTEST_SKIP() << "a Windows program's standard input has no non-blocking mode";
#endif
    harness::ChildProcess receiver({.command = Program("textcatch"), .inputNonBlocking = true});
    ASSERT_TRUE(harness::WaitForMessagePort());
    harness::SendToMessagePort("hello");
    ASSERT_TRUE(receiver.ReadOutputUntil(AsConsoleWrites(CLOSING)));
    EXPECT_TRUE(receiver.StillRunningAfter(200ms)) << "the closing pause did not wait";
    receiver.Write("x\n");
    ASSERT_TRUE(receiver.Finish());
    EXPECT_EQ(receiver.outputSoFar,
              AsConsoleWrites(RECEIVER_BANNER + WAITING + "Message received:   hello\n" + CLOSING));
    EXPECT_EQ(receiver.exitStatus, 0);
}

// A read error at the closing pause ends it, as the end of input does: the
// run has done its work, and its status stays 0.
TEST_F(BrokenStreams, ReadErrorAtTheClosingPauseEndsIt)
{
    const auto expectPauseEnded = [](const Command& program, const std::string& datagram, const std::string& shown) {
        SCOPED_TRACE(program.back());
        const Outcome outcome = RunReceiver({.command = program, .inputPath = "/", .inputFlags = O_RDONLY}, datagram);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.output, AsConsoleWrites(RECEIVER_BANNER + WAITING + shown + CLOSING));
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitStatus, 0);
    };
    expectPauseEnded(Program("textcatch"), "hello", "Message received:   hello\n");
    expectPauseEnded(Program("cardcatch"), Image(Record{}), Shown(Record{}));
}

// A line that never ends is read only as far as one datagram can carry and
// one byte more: textdrop's send is then refused, carddrop's entry ends the
// run, with nothing sent. What the program read from /dev/zero is what it
// read in all beyond a run whose input ends at once, which reads the same
// files, a launcher's own among them: the line to one byte past the largest
// datagram, and what the stream read ahead, less than a datagram more.
// The other reads of the two runs differ by some hundred bytes at most (a
// sanitizer's or valgrind's of /proc/self/maps), far less than the line.
TEST_F(BrokenStreams, EndlessLineIsReadToItsLimitAndRefused)
{
    const struct {
        Command program;
        std::string output;
    } senders[] = {
        {.program = Program("textdrop"), .output = SENDER_BANNER + TEXT_PROMPT + SEND_FAILED + CLOSING},
        {.program = Program("carddrop"),
         .output = SENDER_BANNER + RECORD_PROMPTS_HEAD + FIRST_PROMPT + ENTRY_TOO_LONG_REASON + CLOSING},
    };
    constexpr auto largest = static_cast<long long>(layout::LARGEST_DATAGRAM);
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    ASSERT_TRUE(messagePortSocket.valid());
    for (const auto& sender : senders) {
        SCOPED_TRACE(sender.program.back());
        const Outcome ended =
            harness::RunToEnd({.command = sender.program, .inputPath = "/dev/null", .inputFlags = O_RDONLY}, "");
        ASSERT_TRUE(ended.finished);
        EXPECT_NE(harness::NextDatagram(messagePortSocket, DELIVERY), std::nullopt)
            << "the run whose input ends at once sends its empty entries";
        const Outcome endless =
            harness::RunToEnd({.command = sender.program, .inputPath = "/dev/zero", .inputFlags = O_RDONLY}, "");
        ASSERT_TRUE(endless.finished);
        EXPECT_EQ(endless.output, AsConsoleWrites(sender.output));
        EXPECT_EQ(endless.exitStatus, 1);
        EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), std::nullopt);
        ASSERT_GE(ended.bytesRead, 0) << "the system counts no bytes read";
        const long long fromInput = endless.bytesRead - ended.bytesRead;
        EXPECT_GT(fromInput, largest / 2) << "the count misses the line";
        EXPECT_LT(fromInput, 2 * largest) << "the line was read on past its limit";
    }
}

}  // namespace
}  // namespace e2e
