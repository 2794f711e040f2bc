// The POSIX sockets layer where its meaning differs from plain BSD sockets.
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "harness/udp_peer.h"
#include "sockets_interface.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

bool IsOpen(int descriptor)
{
    return fcntl(descriptor, F_GETFD) != -1;
}

// A layer socket bound to the message port, for the receive tests.
class LayerReceive : public ::testing::Test {
protected:
    SOCKET receiver = INVALID_SOCKET;

    void SetUp() override
    {
        ASSERT_EQ(harness::MessagePortHolders(), "");
        receiver = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_NE(receiver, INVALID_SOCKET);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(8007);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }

    void TearDown() override { closesocket(receiver); }
};

TEST_F(LayerReceive, TellsALongerDatagramFromOneThatFits)
{
    char buffer[12];
    const struct {
        std::string datagram;
        int result;
    } cases[] = {{"", 0}, {"12345678", 8}, {"123456789", SOCKET_ERROR}, {"a much longer datagram", SOCKET_ERROR}};
    for (const auto& c : cases) {
        std::memset(buffer, '#', sizeof buffer);
        harness::SendToMessagePort(c.datagram);
        EXPECT_EQ(recvfrom(receiver, buffer, 8, 0, nullptr, nullptr), c.result) << c.datagram;
        // The first bytes arrive either way; nothing lands past the length offered.
        const std::size_t arrived = std::min<std::size_t>(c.datagram.size(), 8);
        EXPECT_EQ(std::string(buffer, arrived), c.datagram.substr(0, arrived));
        EXPECT_EQ(std::string(buffer + arrived, sizeof buffer - arrived), std::string(sizeof buffer - arrived, '#'));
    }
}

volatile std::sig_atomic_t signalsCaught = 0;

// A handler installed without SA_RESTART, as a shell's job control may leave
// one, makes a signal end a blocking call with EINTR. The layer's receive
// goes on waiting and takes the datagram that comes after the signal.
TEST_F(LayerReceive, GoesOnWaitingThroughAHandledSignal)
{
    struct sigaction handled = {}, previous = {};
    handled.sa_handler = [](int) { signalsCaught = signalsCaught + 1; };
    sigemptyset(&handled.sa_mask);
    handled.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &handled, &previous), 0);
    const pthread_t receiving = pthread_self();
    std::thread peer([receiving] {
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(pthread_kill(receiving, SIGUSR1), 0);
        std::this_thread::sleep_for(100ms);
        harness::SendToMessagePort("after the signal");
    });
    char buffer[32];
    const int received = recvfrom(receiver, buffer, sizeof buffer, 0, nullptr, nullptr);
    peer.join();
    EXPECT_EQ(sigaction(SIGUSR1, &previous, nullptr), 0);

    EXPECT_EQ(signalsCaught, 1);
    ASSERT_EQ(received, 16);
    EXPECT_EQ(std::string(buffer, 16), "after the signal");
}

TEST(LayerSocket, NeverTakesTheNumberOfAStandardStream)
{
    const int savedInput = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    const bool inputStillClosed = !IsOpen(STDIN_FILENO);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);

    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_GT(s, 2u);
    EXPECT_TRUE(inputStillClosed);
    EXPECT_EQ(closesocket(s), 0);
}

TEST(LayerSocket, ClosesNothingThatIsNotOneOfItsSockets)
{
    for (const SOCKET s : {SOCKET{0}, SOCKET{1}, SOCKET{2}, INVALID_SOCKET}) {
        EXPECT_EQ(closesocket(s), SOCKET_ERROR) << s;
    }
    EXPECT_TRUE(IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO) && IsOpen(STDERR_FILENO));
}

TEST(LayerByteOrder, PortAndAddressGoOutMostSignificantByteFirst)
{
    const u_short port = htons(8007);
    const std::uint32_t address = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(std::memcmp(&port, "\x1f\x47", 2), 0);
    EXPECT_EQ(std::memcmp(&address, "\x7f\0\0\x01", 4), 0);
}

}  // namespace
