// The POSIX sockets layer where its meaning differs from plain BSD sockets.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exchange_constants.h"
#include "harness/child_process.h"
#include "harness/udp_peer.h"
#include "sockets_interface.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;

bool IsOpen(int descriptor)
{
    return fcntl(descriptor, F_GETFD) != -1;
}

// A layer socket bound to the message port, for the receive tests. Each of
// its receives gives up after PATIENCE, so that a datagram that never
// arrives fails the test in that time.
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
        address.sin_port = htons(MESSAGE_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        harness::BoundReceives(static_cast<int>(receiver), harness::PATIENCE);
    }

    void TearDown() override { closesocket(receiver); }

    // The layer's receive on the socket; one that PATIENCE ends with no
    // datagram (EAGAIN, which only the socket's time limit gives) fails the
    // test, saying so.
    int Received(char* buffer, int length)
    {
        errno = 0;
        const int result = recvfrom(receiver, buffer, length, 0, nullptr, nullptr);
        if (result == SOCKET_ERROR && errno == EAGAIN) {
            ADD_FAILURE() << "no datagram came to port " << MESSAGE_PORT << " within " << harness::PATIENCE.count()
                          << " ms";
        }
        return result;
    }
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
        EXPECT_EQ(Received(buffer, 8), c.result) << c.datagram;
        // The first bytes arrive either way; nothing lands past the length offered.
        const std::size_t arrived = std::min<std::size_t>(c.datagram.size(), 8);
        EXPECT_EQ(std::string(buffer, arrived), c.datagram.substr(0, arrived));
        EXPECT_EQ(std::string(buffer + arrived, sizeof buffer - arrived), std::string(sizeof buffer - arrived, '#'));
    }
}

// Counted by the handler and read by the peer thread: a lock-free atomic is
// safe in both.
std::atomic<int> signalsCaught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// The whole text of a file, empty when it cannot be read.
std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether a thread of this process waits inside a system call on the
// descriptor: asleep in a way that a signal ends (harness::Asleep) and
// blocked in a call whose first argument is that descriptor (its syscall
// file), which tells the receive from a sleep on a lock. seen gets what the
// two said.
//
// These are the kernel's own view of the thread, and so they hold under
// qemu-user too: there each emulated thread is a host thread that makes the
// host's receive call on the same descriptor number, and only the process's
// own /proc/self/stat is faked by the emulator, not the files of its tasks.
bool WaitsInACallOn(pid_t thread, SOCKET descriptor, std::string& seen)
{
    const bool asleep = harness::Asleep(thread);
    const std::string call = FileText("/proc/self/task/" + std::to_string(thread) + "/syscall");
    seen = std::string(asleep ? "asleep" : "not asleep") + ", syscall \"" + call + "\"";
    if (!asleep) {
        return false;
    }
    // "number 0xfirst 0xsecond ...", or "running".
    std::istringstream fields(call);
    long number;
    std::string first;
    return fields >> number >> first && first.starts_with("0x") &&
           std::strtoull(first.c_str(), nullptr, 16) == descriptor;
}

// A handler installed without SA_RESTART, as a shell's job control may leave
// one, makes a signal end a blocking call with EINTR. The layer's receive
// goes on waiting and takes the datagram that comes after the signal.
//
// The signal is sent once the receive waits, as the thread's files show it,
// and the datagram once the handler has run, which is after the signal has
// ended the call: a datagram queued before the woken thread runs again
// would be taken by the same call, which would then not end with EINTR.
TEST_F(LayerReceive, GoesOnWaitingThroughAHandledSignal)
{
    signalsCaught = 0;
    struct sigaction handled = {}, previous = {};
    handled.sa_handler = [](int) { ++signalsCaught; };
    sigemptyset(&handled.sa_mask);
    handled.sa_flags = 0;
    ASSERT_EQ(sigaction(SIGUSR1, &handled, &previous), 0);
    const pthread_t receiving = pthread_self();
    const pid_t receivingThread = gettid();
    std::thread peer([this, receiving, receivingThread] {
        const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
        std::string seen;
        bool waiting;
        while (!(waiting = WaitsInACallOn(receivingThread, receiver, seen)) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        if (waiting) {
            EXPECT_EQ(pthread_kill(receiving, SIGUSR1), 0);
            while (signalsCaught == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
        } else {
            ADD_FAILURE() << "the receive was not seen waiting on its socket within "
                          << harness::PATIENCE.count() << " ms; last seen: " << seen;
        }
        harness::SendToMessagePort("after the signal");
    });
    char buffer[32];
    const int received = Received(buffer, sizeof buffer);
    peer.join();
    EXPECT_EQ(sigaction(SIGUSR1, &previous, nullptr), 0);

    EXPECT_EQ(signalsCaught, 1);
    ASSERT_EQ(received, 16);
    EXPECT_EQ(std::string(buffer, 16), "after the signal");
}

// The layer offers Windows Sockets 2 alone, as it offers nothing else that
// the programs do not use: a request for 2.0 or later, the programs' 2.2
// among them, starts the library and is granted 2.2; a request for an
// older version is refused, and leaves nothing started to release.
TEST(LayerStartup, GrantsTwoPointTwoAndRefusesAnOlderRequest)
{
    for (const wsa::WORD request : {MAKEWORD(2, 2), MAKEWORD(2, 0), MAKEWORD(3, 0)}) {
        WSADATA record{};
        EXPECT_EQ(WSAStartup(request, &record), 0) << std::hex << request;
        EXPECT_EQ(record.wVersion, MAKEWORD(2, 2)) << std::hex << request;
        EXPECT_EQ(WSACleanup(), 0) << std::hex << request;
    }
    for (const wsa::WORD request : {MAKEWORD(1, 1), MAKEWORD(1, 9), MAKEWORD(0, 2)}) {
        WSADATA record{};
        EXPECT_EQ(WSAStartup(request, &record), wsa::WSAVERNOTSUPPORTED) << std::hex << request;
        EXPECT_EQ(WSACleanup(), SOCKET_ERROR) << std::hex << request;
    }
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
    const u_short port = htons(MESSAGE_PORT);
    const std::uint32_t address = htonl(INADDR_LOOPBACK);
    const unsigned char portBytes[] = {MESSAGE_PORT >> 8, MESSAGE_PORT & 0xff};
    EXPECT_EQ(std::memcmp(&port, portBytes, 2), 0);
    EXPECT_EQ(std::memcmp(&address, "\x7f\0\0\x01", 4), 0);
}

}  // namespace
