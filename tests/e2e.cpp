#include "e2e.h"

namespace e2e {

std::string Console(const std::string& text)
{
    std::string written;
    for (const char byte : text) {
        if (byte == '\n') {
            written += LINE_BREAK;
        } else {
            written += byte;
        }
    }
    return written;
}

SenderRun RunSender(const Launch& launch, const std::string& input)
{
    SenderRun run;
    const int port = harness::HoldMessagePort();
    EXPECT_GE(port, 0) << "port 8007 is taken";
    run.outcome = harness::RunToEnd(launch, input);
    // The sender has ended, so all it sent is already queued at the port.
    while (auto datagram = harness::NextDatagram(port, 0)) {
        run.datagrams.push_back(*datagram);
    }
    harness::CloseDescriptor(port);
    return run;
}

Outcome RunReceiver(const Launch& launch, const std::string& datagram)
{
    harness::ChildProcess receiver(launch);
    receiver.Write("x\n");
    receiver.CloseInput();
    EXPECT_TRUE(harness::WaitForMessagePort()) << "the receiver never bound port 8007";
    harness::SendToMessagePort(datagram);
    return harness::OutcomeOf(receiver);
}

void PrintTo(const ReceiverCase& c, std::ostream* os)
{
    *os << c.name;
}

void ExpectReceiverRun(const std::string& program, const ReceiverCase& c)
{
    const Outcome outcome = RunReceiver({program}, c.datagram);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, Console(RECEIVER_BANNER + WAITING + c.shown + CLOSING));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
}

void MessagePortTest::SetUp()
{
    ASSERT_FALSE(harness::MessagePortInUse()) << "another program holds UDP port 8007; stop it and run again";
}

}  // namespace e2e
