// The console conventions as a script or a person meets them: output shown
// before every wait, the closing pause, and a wait that signals do not end.
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"
#include "harness/temporary_file.h"

namespace e2e {
namespace {

using ConsoleFlow = MessagePortTest;

using namespace std::chrono_literals;

// The closing pause is the same in all four programs; textdrop reaches it
// first, once it has sent its line to the port, where nothing listens.
class ClosingPause : public MessagePortTest {
protected:
    harness::ChildProcess program{{.command = Program("textdrop")}};

    void SetUp() override
    {
        MessagePortTest::SetUp();
        program.Write("the line\n");
        ASSERT_TRUE(program.ReadOutputUntil(AsConsoleWrites("(press a key to continue)\n")));
    }
};

TEST_F(ClosingPause, IsNotEndedByEnterOrBlankLines)
{
    program.Write("\n\n   \t \n\r\n\v\f\n");
    EXPECT_TRUE(program.StillRunningAfter(300ms));
    program.Write("  k\n");
    ASSERT_TRUE(program.Finish());
    EXPECT_EQ(program.exitStatus, 0);
}

TEST_F(ClosingPause, IsEndedByALetterWithoutTheEndOfInput)
{
    program.Write("q\n");
    ASSERT_TRUE(program.Finish());  // the input is still open
}

TEST_F(ClosingPause, ReturnsAtOnceAtTheEndOfInput)
{
    program.Write("\n  \n");
    program.CloseInput();
    ASSERT_TRUE(program.Finish());
}

TEST_F(ConsoleFlow, ClosingPauseTakesALineAlreadyWaitingOnInput)
{
    harness::ChildProcess program({.command = Program("textdrop")});
    program.Write("the line\nand the next one\n");
    ASSERT_TRUE(program.Finish());
}

TEST_F(ConsoleFlow, WaitingLineShowsWhileTheReceiverBlocks)
{
    for (const char* receiverProgram : {"textcatch", "cardcatch"}) {
        harness::ChildProcess receiver({.command = Program(receiverProgram)});
        ASSERT_TRUE(receiver.ReadOutputUntil(AsConsoleWrites(RECEIVER_BANNER + WAITING))) << receiverProgram;
        ASSERT_TRUE(harness::WaitForMessagePort());
        EXPECT_TRUE(receiver.StillRunningAfter(100ms));
        EXPECT_EQ(receiver.outputSoFar, AsConsoleWrites(RECEIVER_BANNER + WAITING));
        harness::SendToMessagePort("");
        receiver.Write("x\n");
        ASSERT_TRUE(receiver.Finish());
    }
}

TEST_F(ConsoleFlow, PromptShowsBeforeTheSenderReads)
{
    harness::ChildProcess sender({.command = Program("textdrop")});
    ASSERT_TRUE(sender.ReadOutputUntil(AsConsoleWrites(SENDER_BANNER + TEXT_PROMPT)));
    EXPECT_TRUE(sender.StillRunningAfter(100ms));
    sender.CloseInput();
    ASSERT_TRUE(sender.Finish());
}

// Programs run one after another on one open file of input, as a script
// runs them: each takes its line and its key. The closing pause takes one
// character and leaves the rest of its line, here the next line. A POSIX
// program gives back what it read ahead, so that the next goes on where it
// stopped. Windows' C runtime gives back nothing: the first program read
// the whole file, shorter than the runtime's buffer, and the next finds
// the input ended, so it sends an empty line.
TEST_F(ConsoleFlow, ProgramsInTurnOnOneFileEachTakeTheirOwnLines)
{
#ifdef TESTED_ON_WINDOWS
    const std::vector<std::string> sent = {"first", ""};
#else
    const std::vector<std::string> sent = {"first", "second"};
#endif
    const harness::TemporaryFile file("dropcatch-lines-" + std::to_string(getpid()));
    std::ofstream(file.path(), std::ios::binary) << "first\nxsecond\ny\n";
    Command twice = {"/bin/sh", "-c", "\"$@\"; \"$@\"", "sh"};
    twice.insert(twice.end(), Program("textdrop").begin(), Program("textdrop").end());
    const SenderRun run = RunSender({.command = twice, .inputPath = file.path().c_str(), .inputFlags = O_RDONLY}, "");
    ASSERT_TRUE(run.outcome.finished);
    const std::string oneRun = SENDER_BANNER + TEXT_PROMPT + "Message sent\n" + CLOSING;
    EXPECT_EQ(run.outcome.output, AsConsoleWrites(oneRun + oneRun));
    EXPECT_EQ(run.datagrams, sent);
}

// A receiver that has shown its datagram has given the message port back before it
// says "Socket closed" and waits at the closing pause: meanwhile another
// receiver can bind the port.
TEST_F(ConsoleFlow, ReceiverAtTheClosingPauseHasGivenThePortBack)
{
    for (const char* receiverProgram : {"textcatch", "cardcatch"}) {
        harness::ChildProcess receiver({.command = Program(receiverProgram)});
        ASSERT_TRUE(harness::WaitForMessagePort()) << receiverProgram;
        harness::SendToMessagePort("");
        ASSERT_TRUE(receiver.ReadOutputUntil(AsConsoleWrites(CLOSING))) << receiverProgram;
        EXPECT_TRUE(harness::HoldMessagePort().valid()) << receiverProgram << " still holds port " << MESSAGE_PORT;
        EXPECT_TRUE(receiver.StillRunningAfter(50ms)) << receiverProgram;
        receiver.Write("x\n");
        ASSERT_TRUE(receiver.Finish());
        EXPECT_EQ(receiver.exitStatus, 0);
    }
}

// Stopping, continuing or resizing a terminal sends signals the programs do
// not handle; none of them ends the wait for a datagram.
TEST_F(ConsoleFlow, ReceiveOutlastsSignalsTheProgramDoesNotHandle)
{
    harness::ChildProcess receiver({.command = Program("textcatch")});
    receiver.Write("x\n");
    receiver.CloseInput();
    ASSERT_TRUE(harness::WaitForMessagePort());
    for (const int signal : {SIGSTOP, SIGCONT, SIGWINCH, SIGCHLD, SIGURG}) {
        kill(receiver.pid, signal);
    }
    EXPECT_TRUE(receiver.StillRunningAfter(200ms));
    harness::SendToMessagePort("after the signals");
    ASSERT_TRUE(receiver.Finish());
    EXPECT_EQ(receiver.outputSoFar, AsConsoleWrites(RECEIVER_BANNER + WAITING + "Message received:   after the signals\n" + CLOSING));
    EXPECT_EQ(receiver.exitStatus, 0);
}

}  // namespace
}  // namespace e2e
