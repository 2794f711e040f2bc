// The paths on which the sockets library, the socket, the port or the send
// fails, run through each program's real output.
#include <string>

#include <gtest/gtest.h>

#include "e2e.h"
#include "harness/sockets_stand_in.h"

// g++ says __SANITIZE_ADDRESS__ in a build with AddressSanitizer, clang++
// has __has_feature for it.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZED
#endif
#endif

namespace e2e {
namespace {

using FailurePaths = MessagePortTest;

struct ProgramCase {
    const char* name;
    Command program;
    std::string input = "";
    std::string before;  // what the program prints before the sockets library starts
};

// The programs whose sockets library does not start: their test builds,
// linked over the failing start-up; or on Windows, whose programs take their
// start-up from the system's ws2_32, the programs themselves, which the test
// runs over the stand-in library.
Command NotStarting(const std::string& program)
{
#ifdef TESTED_ON_WINDOWS
    return Program(program);
#else
    return Program(program + "_nostart");
#endif
}

const ProgramCase NOT_STARTING[] = {
    {.name = "Textdrop", .program = NotStarting("textdrop"), .input = "hello\n",
     .before = SENDER_BANNER + TEXT_PROMPT},
    {.name = "Carddrop", .program = NotStarting("carddrop"), .input = Input(Record{}),
     .before = SENDER_BANNER + RECORD_PROMPTS_HEAD + Prompts(Record{})},
    {.name = "Textcatch", .program = NotStarting("textcatch"), .before = RECEIVER_BANNER + WAITING},
    {.name = "Cardcatch", .program = NotStarting("cardcatch"), .before = RECEIVER_BANNER + WAITING},
};

class SocketsLibraryDoesNotStart : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SocketsLibraryDoesNotStart, SaysWhyReleasesItAndFails)
{
#ifdef TESTED_ON_WINDOWS
    const harness::FailingSocketsCall failing(GetParam().program, "WSAStartup");
    const Launch launch = failing.launch;
#else
    const Launch launch{.command = GetParam().program};
#endif
    const Outcome outcome = harness::RunToEnd(launch, GetParam().input);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(GetParam().before + START_FAILED + CLOSING));
    EXPECT_EQ(outcome.errors, AsConsoleWrites(CLEANUP_MARK));
    EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, SocketsLibraryDoesNotStart, ::testing::ValuesIn(NOT_STARTING),
                         CaseName);

// With standard error closed and no descriptor free beside the standard
// streams, the socket cannot be created: the kernel would hand out
// descriptor 2, which the sockets layer never takes as a socket. A Windows
// socket is no file descriptor, so no descriptor limit keeps it from being
// created: there the stand-in library fails socket().
const ProgramCase NO_SOCKET[] = {
    {.name = "Textdrop", .program = Program("textdrop"), .input = "hello\n",
     .before = SENDER_BANNER + TEXT_PROMPT + "socket() failed\n"},
    {.name = "Carddrop", .program = Program("carddrop"), .input = Input(Record{}),
     .before = SENDER_BANNER + RECORD_PROMPTS_HEAD + Prompts(Record{}) + "socket() failed\n"},
    {.name = "Textcatch", .program = Program("textcatch"),
     .before = RECEIVER_BANNER + WAITING + "CreateSocket() failed\n"},
    {.name = "Cardcatch", .program = Program("cardcatch"),
     .before = RECEIVER_BANNER + WAITING + "CreateSocket() failed\n"},
};

class SocketNotCreated : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SocketNotCreated, SaysWhyAndFails)
{
#ifdef TESTED_ON_WINDOWS
    const harness::FailingSocketsCall failing(GetParam().program, "socket");
    const Launch launch = failing.launch;
#else
#ifdef TESTED_LAUNCHER_NEEDS_DESCRIPTORS
    GTEST_SKIP() << "the tool that launches the program needs more descriptors than this test leaves it";
#endif
#ifdef ADDRESS_SANITIZED
    GTEST_SKIP() << "AddressSanitizer's runtime cannot start with only three descriptors";
#endif
    const Launch launch{.command = GetParam().program, .errorsClosed = true, .descriptorLimit = 3};
#endif
    const Outcome outcome = harness::RunToEnd(launch, GetParam().input);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(GetParam().before + NO_SOCKET_REASON + CLOSING));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, SocketNotCreated, ::testing::ValuesIn(NO_SOCKET),
                         CaseName);

// In a network whose loopback interface has never been up, a send to
// 127.0.0.1 fails for real ("network unreachable"), the record's whole image
// as much as a short line. The Wine server creates a Windows program's
// sockets, in the network it shares with every test of the run, so there
// the stand-in library fails sendto() instead.
const ProgramCase NOT_SENT[] = {
    {.name = "Textdrop", .program = Program("textdrop"), .input = "a short line\n",
     .before = SENDER_BANNER + TEXT_PROMPT},
    {.name = "Carddrop", .program = Program("carddrop"), .input = Input(Record{}),
     .before = SENDER_BANNER + RECORD_PROMPTS_HEAD + Prompts(Record{})},
};

class SendFails : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SendFails, SaysWhyAndFails)
{
#ifdef TESTED_ON_WINDOWS
    const harness::FailingSocketsCall failing(GetParam().program, "sendto");
    const Launch launch = failing.launch;
#else
    if (harness::TestNetwork() != harness::Network::OwnNamespace) {
        GTEST_SKIP() << "this system gives the tests no network namespace, in which a send could be made to fail";
    }
    const Launch launch{.command = GetParam().program, .unreachableNetwork = true};
#endif
    const Outcome outcome = harness::RunToEnd(launch, GetParam().input);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(GetParam().before + SEND_FAILED + CLOSING));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, SendFails, ::testing::ValuesIn(NOT_SENT),
                         CaseName);

struct HolderCase {
    const char* name;
    Command holder;  // the receiver that holds the port first
    Command second;  // the receiver started after it
};

class PortHeld : public MessagePortTest, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(PortHeld, SecondReceiverFailsAtBinding)
{
    harness::ChildProcess holder({.command = GetParam().holder});
    ASSERT_TRUE(harness::WaitForMessagePort());

    const Outcome second = harness::RunToEnd({.command = GetParam().second}, "x\n");
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.output, AsConsoleWrites(RECEIVER_BANNER + WAITING + BIND_FAILED + CLOSING));
    EXPECT_EQ(second.exitStatus, 1);

    // The first receiver still holds the port and takes the next datagram.
    harness::SendToMessagePort("");
    holder.Write("x\n");
    ASSERT_TRUE(holder.Finish());
    EXPECT_EQ(holder.exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, PortHeld,
    ::testing::Values(
        HolderCase{.name = "TextcatchAfterCardcatch", .holder = Program("cardcatch"), .second = Program("textcatch")},
        HolderCase{.name = "CardcatchAfterTextcatch", .holder = Program("textcatch"), .second = Program("cardcatch")}),
    CaseName);

TEST_F(FailurePaths, ReceiverFailsAtBindingWhileAnySocketHoldsThePort)
{
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    ASSERT_TRUE(messagePortSocket.valid());
    const Outcome outcome = harness::RunToEnd({.command = Program("textcatch")}, "x\n");
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(RECEIVER_BANNER + WAITING + BIND_FAILED + CLOSING));
    EXPECT_EQ(outcome.exitStatus, 1);
}

}  // namespace
}  // namespace e2e
