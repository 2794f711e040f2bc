/*
 * Plays the far end of the programs' UDP exchanges and tells whether, and by whom, the message
 * port is held. UDP does not keep a datagram for a port that nobody has bound yet, so a test that
 * sends to a receiver it started needs WaitForMessagePort to succeed before SendToMessagePort. The
 * port's state is read from the kernel's socket tables, because trying to bind it would itself
 * take the port for a moment. Failed socket calls are recorded as test failures and the functions
 * still return.
 */
#include "udp_peer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include "child_process.h"

namespace harness {

namespace {

sockaddr_in MessagePortAt(const char* address)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(MESSAGE_PORT);
    if (inet_pton(AF_INET, address, &where.sin_addr) != 1) {
        ADD_FAILURE() << address << " is no IPv4 address";
    }
    return where;
}

Descriptor UdpSocket()
{
    // Without close-on-exec, a program started by the test would inherit the socket and could keep
    // the port bound after the test has closed it.
    Descriptor descriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!descriptor.valid()) {
        ADD_FAILURE() << "socket: " << std::strerror(errno);
    }
    return descriptor;
}

// The message port as a table of the kernel ends a local address: a colon
// and the port in four upper-case hex digits.
std::string PortInTable()
{
    // The buffer takes five characters and the closing zero. Port 5000, for example, gives
    // ":1388".
    char hex[sizeof ":FFFF"];
    std::snprintf(hex, sizeof hex, ":%04X", static_cast<unsigned>(MESSAGE_PORT));
    return hex;
}

// The inodes of the sockets that a table of the kernel lists with the
// message port as their local port.
std::set<std::string> SocketsOnThePort(const char* table)
{
    static const std::string port = PortInTable();
    std::set<std::string> inodes;
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when
        // retrnsmt uid timeout inode ...": the local address ends in the port.
        std::istringstream fields(line);
        std::vector<std::string> field;
        for (std::string word; fields >> word;) {
            field.push_back(word);
        }
        // Counted from 0, the local address is word 1 and the inode word 9, so a line needs at
        // least ten words. For port 5000, "0100007F:1388" matches.
        if (field.size() > 9 && field[1].ends_with(port)) {
            inodes.insert(field[9]);
        }
    }
    return inodes;
}

std::set<std::string> SocketsOnThePort()
{
    // A socket bound through IPv6 is listed in udp6 alone, even when it also takes IPv4 datagrams.
    // A table that cannot be opened counts as empty. Both tables show only the network namespace
    // of the reading process.
    std::set<std::string> inodes = SocketsOnThePort("/proc/net/udp");
    inodes.merge(SocketsOnThePort("/proc/net/udp6"));
    return inodes;
}

// The entries of a folder of /proc that can be read; processes come and go
// while it is read.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // The error codes keep a vanished or forbidden folder from throwing: the list then ends with
    // what was read so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        entries.push_back(entry->path());
    }
    return entries;
}

}  // namespace

Descriptor HoldMessagePort()
{
    Descriptor messagePortSocket = UdpSocket();
    const sockaddr_in where = MessagePortAt("127.0.0.1");
    if (messagePortSocket.valid() &&
        bind(messagePortSocket.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        // A taken port is an answer, not a failure: the caller gets an invalid descriptor and
        // decides what it means.
        if (errno != EADDRINUSE) {
            ADD_FAILURE() << "bind to port " << MESSAGE_PORT << ": " << std::strerror(errno);
        }
        return Descriptor();
    }
    return messagePortSocket;
}

std::optional<std::string> NextDatagram(const Descriptor& boundSocket, std::chrono::milliseconds wait)
{
    pollfd wanted{boundSocket.get(), POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(wait.count()));
    if (ready < 0) {
        ADD_FAILURE() << "poll on port " << MESSAGE_PORT << ": " << std::strerror(errno);
    }
    if (ready != 1) {
        return std::nullopt;
    }
    // The buffer is larger than the largest UDP payload over IPv4, 65507 bytes, so nothing is cut
    // off. An empty datagram gives an empty string, which differs from no datagram at all.
    std::string datagram(65536, '\0');
    const ssize_t length = recv(boundSocket.get(), datagram.data(), datagram.size(), 0);
    if (length < 0) {
        ADD_FAILURE() << "recv on port " << MESSAGE_PORT << ": " << std::strerror(errno);
        return std::nullopt;
    }
    datagram.resize(static_cast<std::size_t>(length));
    return datagram;
}

void BoundReceives(int boundSocket, std::chrono::milliseconds wait)
{
    // The microseconds must stay below one million, so whole seconds are split off first: 1500 ms
    // becomes 1 s and 500000 us. The wait must be above zero, since a zero limit means blocking
    // without end.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timeval limit{.tv_sec = static_cast<time_t>(seconds.count()),
                        .tv_usec = static_cast<suseconds_t>(
                            std::chrono::duration_cast<std::chrono::microseconds>(wait - seconds).count())};
    if (setsockopt(boundSocket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        ADD_FAILURE() << "setsockopt SO_RCVTIMEO: " << std::strerror(errno);
    }
}

void SendToMessagePort(const std::string& bytes, const char* address)
{
    const Descriptor sender = UdpSocket();
    const sockaddr_in where = MessagePortAt(address);
    // An empty string is sent as an empty datagram, for which sendto returns 0, equal to the size.
    if (sender.valid() && sendto(sender.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&where),
                                 sizeof where) != static_cast<ssize_t>(bytes.size())) {
        ADD_FAILURE() << "sendto " << address << " port " << MESSAGE_PORT << ": " << std::strerror(errno);
    }
}

bool MessagePortInUse()
{
    return !SocketsOnThePort().empty();
}

std::string MessagePortHolders()
{
    const std::set<std::string> inodes = SocketsOnThePort();
    if (inodes.empty()) {
        return "";
    }
    // A process holds a socket when one of its descriptors links to
    // "socket:[inode]"; the descriptors of other users' processes stay
    // hidden to a plain user.
    std::string holders;
    for (const std::filesystem::path& process : Entries("/proc")) {
        const std::string pid = process.filename();
        // Only folders of /proc named by digits alone are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        for (const std::filesystem::path& descriptor : Entries(process / "fd")) {
            std::error_code unreadable;
            const std::string target = std::filesystem::read_symlink(descriptor, unreadable);
            // The text before the inode is 8 characters long and one bracket follows it:
            // "socket:[12345]" has 14 characters, so 14 - 9 = 5 are taken from position 8.
            if (target.starts_with("socket:[") && inodes.contains(target.substr(8, target.size() - 9))) {
                std::string name;
                std::getline(std::ifstream(process / "comm"), name);
                holders += (holders.empty() ? "" : ", ") + name + " (pid " + pid + ")";
                // One matching descriptor is enough; going on could name the same process twice.
                break;
            }
        }
    }
    return "another program holds UDP port " + std::to_string(MESSAGE_PORT) + ": " +
           (holders.empty() ? "this system does not say which" : holders);
}

bool WaitForMessagePort()
{
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    // The port is looked at before the clock, so one that is already bound returns true at once.
    while (!MessagePortInUse()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace harness
