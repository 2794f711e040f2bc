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
#include "harness/descriptor_limit.h"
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

// As on Windows, a start-up without a record to fill is WSAEFAULT, for the
// programs' own request too, and starts nothing.
TEST(LayerStartup, RefusesANullRecord)
{
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), wsa::WSAEFAULT);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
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

// Neither a standard stream nor a socket closed already is closed.
TEST(LayerSocket, ClosesNothingThatIsNotOneOfItsSockets)
{
    for (const SOCKET s : {SOCKET{0}, SOCKET{1}, SOCKET{2}, INVALID_SOCKET}) {
        EXPECT_EQ(closesocket(s), SOCKET_ERROR) << s;
    }
    EXPECT_TRUE(IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO) && IsOpen(STDERR_FILENO));
    const SOCKET closed = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(closed, INVALID_SOCKET);
    EXPECT_EQ(closesocket(closed), 0);
    EXPECT_EQ(closesocket(closed), SOCKET_ERROR);
}

// The number that the next descriptor opened gets.
int LowestFreeDescriptor()
{
    const int probe = dup(STDIN_FILENO);
    close(probe);
    return probe;
}

// Without a descriptor to spare the socket is INVALID_SOCKET: where the
// process may open none, and where it may open only the number of a closed
// standard stream, which the socket then cannot move above the streams
// from. That stream stays closed.
TEST(LayerSocket, IsInvalidWithoutADescriptorAboveTheStandardStreams)
{
    {
        const harness::SoftDescriptorLimit full(static_cast<rlim_t>(LowestFreeDescriptor()));
        ASSERT_TRUE(full.lowered());
        EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    }
    const int savedInput = dup(STDIN_FILENO);
    close(STDIN_FILENO);
    SOCKET s;
    {
        const harness::SoftDescriptorLimit streamsOnly(1);
        s = socket(AF_INET, SOCK_DGRAM, 0);
    }
    const bool inputStillClosed = !IsOpen(STDIN_FILENO);
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    EXPECT_EQ(s, INVALID_SOCKET);
    EXPECT_TRUE(inputStillClosed);
}

// A receive that fails for another reason than a signal ends at once with
// SOCKET_ERROR: here on an open descriptor that is no socket, a pipe with
// bytes in it.
TEST(LayerSocket, ReceiveOnWhatIsNoSocketFails)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const harness::Descriptor readEnd(ends[0]), writeEnd(ends[1]);
    ASSERT_EQ(write(writeEnd.get(), "bytes", 5), 5);
    char buffer[8];
    EXPECT_EQ(recvfrom(static_cast<SOCKET>(readEnd.get()), buffer, sizeof buffer, 0, nullptr, nullptr), SOCKET_ERROR);
}

// Windows' values of what the programs never ask for.
constexpr int WINDOWS_AF_INET6 = 23;
constexpr int WINDOWS_SOCK_STREAM = 1;
constexpr int WINDOWS_IPPROTO_TCP = 6;
constexpr int WINDOWS_MSG_OOB = 1;
constexpr int WINDOWS_MSG_PEEK = 2;

// The loopback address on a port, in the layer's form.
sockaddr_in LoopbackAddress(std::uint16_t port, int family = AF_INET)
{
    sockaddr_in address{};
    address.sin_family = static_cast<u_short>(family);
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(MESSAGE_ADDRESS);
    return address;
}

// The layer refuses what Windows Sockets would take and the programs never
// pass: a socket of another family, kind or protocol, which opens no
// descriptor; a binding that is missing, shorter than an IPv4 address, of
// another family, or for a handle that is none of its sockets, which leaves
// the socket unbound (it binds afterwards). Port 0 is any free port.
TEST(LayerRefusal, SocketsAndBindingsOtherThanTheProgramsUse)
{
    const int lowest = LowestFreeDescriptor();
    const struct {
        const char* name;
        int af, type, protocol;
    } sockets[] = {
        {"IPv6", WINDOWS_AF_INET6, SOCK_DGRAM, 0},
        {"stream", AF_INET, WINDOWS_SOCK_STREAM, 0},
        {"TCP over datagrams", AF_INET, SOCK_DGRAM, WINDOWS_IPPROTO_TCP},
    };
    for (const auto& c : sockets) {
        EXPECT_EQ(socket(c.af, c.type, c.protocol), INVALID_SOCKET) << c.name;
        EXPECT_EQ(LowestFreeDescriptor(), lowest) << c.name;
    }
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, wsa::IPPROTO_UDP);
    ASSERT_NE(s, INVALID_SOCKET) << "UDP named as the protocol";
    const sockaddr_in address = LoopbackAddress(0), otherFamily = LoopbackAddress(0, WINDOWS_AF_INET6);
    const auto* name = reinterpret_cast<const sockaddr*>(&address);
    const struct {
        const char* name;
        SOCKET s;
        const sockaddr* address;
        int length;
    } bindings[] = {
        {"no address", s, nullptr, sizeof address},
        {"shorter than IPv4", s, name, sizeof address - 1},
        {"another family", s, reinterpret_cast<const sockaddr*>(&otherFamily), sizeof address},
        {"standard output", SOCKET{1}, name, sizeof address},
        {"invalid socket", INVALID_SOCKET, name, sizeof address},
    };
    for (const auto& c : bindings) {
        EXPECT_EQ(bind(c.s, c.address, c.length), SOCKET_ERROR) << c.name;
    }
    EXPECT_EQ(bind(s, name, sizeof address), 0);
    EXPECT_EQ(closesocket(s), 0);
}

// Sends of what the programs never pass are refused and send nothing: the
// first datagram to reach the port is the one sent after them.
TEST(LayerRefusal, SendsOtherThanTheProgramsMake)
{
    const harness::Descriptor held = harness::HoldMessagePort();
    ASSERT_TRUE(held.valid()) << harness::MessagePortHolders();
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    const sockaddr_in address = LoopbackAddress(MESSAGE_PORT),
                      otherFamily = LoopbackAddress(MESSAGE_PORT, WINDOWS_AF_INET6);
    const auto* to = reinterpret_cast<const sockaddr*>(&address);
    const std::string refused = "refused";
    const int length = static_cast<int>(refused.size());
    const struct {
        const char* name;
        SOCKET s;
        int length, flags;
        const sockaddr* to;
        int toLength;
    } sends[] = {
        {"invalid socket", INVALID_SOCKET, length, 0, to, sizeof address},
        {"negative length", s, -1, 0, to, sizeof address},
        {"out-of-band", s, length, WINDOWS_MSG_OOB, to, sizeof address},
        {"no destination", s, length, 0, nullptr, sizeof address},
        {"shorter than IPv4", s, length, 0, to, sizeof address - 1},
        {"another family", s, length, 0, reinterpret_cast<const sockaddr*>(&otherFamily), sizeof address},
    };
    for (const auto& c : sends) {
        EXPECT_EQ(sendto(c.s, refused.data(), c.length, c.flags, c.to, c.toLength), SOCKET_ERROR) << c.name;
    }
    const std::string after = "after the refusals";
    EXPECT_EQ(sendto(s, after.data(), static_cast<int>(after.size()), 0, to, sizeof address),
              static_cast<int>(after.size()));
    EXPECT_EQ(harness::NextDatagram(held, harness::PATIENCE), after);
    EXPECT_EQ(closesocket(s), 0);
}

// Receives of what the programs never pass are refused. A datagram of one
// byte waits for each, which a receive that went through would take whole
// and return, rather than wait for one.
TEST_F(LayerReceive, RefusesWhatTheProgramsNeverPass)
{
    char buffer[8];
    sockaddr_in from{};
    int fromLength = sizeof from;
    const struct {
        const char* name;
        SOCKET s;
        int length, flags;
        sockaddr* from;
        int* fromLength;
    } receives[] = {
        {"invalid socket", INVALID_SOCKET, sizeof buffer, 0, nullptr, nullptr},
        {"negative length", receiver, -1, 0, nullptr, nullptr},
        {"peek", receiver, sizeof buffer, WINDOWS_MSG_PEEK, nullptr, nullptr},
        {"sender's address", receiver, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength},
        {"sender's address alone", receiver, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), nullptr},
        {"sender's address length alone", receiver, sizeof buffer, 0, nullptr, &fromLength},
    };
    for (const auto& c : receives) {
        harness::SendToMessagePort(".");
        EXPECT_EQ(recvfrom(c.s, buffer, c.length, c.flags, c.from, c.fromLength), SOCKET_ERROR) << c.name;
    }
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
