/*
 * Runs a sender or receiver against a UDP peer played by the test and checks what came of it. For
 * a sender the test takes the port before the launch; a receiver must bind it before its datagram
 * goes out. Expected texts pass through AsConsoleWrites before they are compared.
 */
#include "e2e.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "source_folder.h"

namespace e2e {

std::string AsConsoleWrites(const std::string& text)
{
    std::string written;
    for (const char byte : text) {
        // With CR LF as LINE_BREAK, "a\n" grows from two bytes to three, "a\r\n".
        if (byte == '\n') {
            written += LINE_BREAK;
        } else {
            written += byte;
        }
    }
    return written;
}

std::optional<std::string> SourceFile(const std::string& path)
{
    std::ifstream file(std::filesystem::path(SOURCE_FOLDER) / path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // An empty file gives an empty string, not nullopt: inserting nothing sets the failbit of
    // bytes, not of file.
    if (!file) {
        return std::nullopt;
    }
    return bytes.str();
}

SenderRun RunSender(const Launch& launch, const std::string& input)
{
    SenderRun run;
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    EXPECT_TRUE(messagePortSocket.valid()) << harness::MessagePortHolders();
    run.outcome = harness::RunToEnd(launch, input);
    if (!messagePortSocket.valid()) {
        return run;
    }
    // The sender has ended; what it sent is on its way or already queued, so
    // the first datagram gets a moment to arrive and any further one none.
    for (auto wait = DELIVERY; auto datagram = harness::NextDatagram(messagePortSocket, wait); wait = {}) {
        run.datagrams.push_back(*datagram);
    }
    return run;
}

Outcome RunReceiver(const Launch& launch, const std::string& datagram)
{
    harness::ChildProcess receiver(launch);
    receiver.Write("x\n");
    receiver.CloseInput();
    EXPECT_TRUE(harness::WaitForMessagePort()) << "the receiver never bound port " << MESSAGE_PORT;
    // A datagram sent before the receiver has bound the port would be lost, hence the wait above.
    harness::SendToMessagePort(datagram);
    return harness::OutcomeOf(receiver);
}

Outcome RunEitherSide(const Launch& launch, bool receiver, const std::string& input,
                      const std::optional<std::string>& datagram)
{
    if (receiver) {
        // Without a datagram the receiver is still sent an empty one.
        return RunReceiver(launch, datagram.value_or(""));
    }
    const SenderRun run = RunSender(launch, input);
    EXPECT_EQ(run.datagrams, datagram ? std::vector<std::string>{*datagram} : std::vector<std::string>{});
    return run.outcome;
}

void ExpectReceiverRun(const Command& program, const ReceiverCase& c)
{
    const Outcome outcome = RunReceiver({.command = program}, c.datagram);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, AsConsoleWrites(RECEIVER_BANNER + WAITING + c.shown + CLOSING));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
}

void MessagePortTest::SetUp()
{
    const std::string holders = harness::MessagePortHolders();
    // A fatal failure in SetUp keeps GoogleTest from running the test's body.
    ASSERT_EQ(holders, "") << "stop it, or run the tests where each gets a network namespace of its own";
}

}  // namespace e2e
