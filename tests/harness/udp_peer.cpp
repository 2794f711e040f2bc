#include "udp_peer.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "child_process.h"

namespace harness {

namespace {

sockaddr_in MessagePortAt(const char* address)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(MESSAGE_PORT);
    inet_pton(AF_INET, address, &where.sin_addr);
    return where;
}

// Whether a table of the kernel lists a socket whose local port is 8007.
bool ListedIn(const char* table)
{
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        // "  sl  local_address rem_address ...": the local port follows the first colon after the slot.
        const auto local = line.find(':', line.find(':') + 1);
        if (local != std::string::npos && line.compare(local + 1, 4, "1F47") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int HoldMessagePort()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in where = MessagePortAt("127.0.0.1");
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

std::optional<std::string> NextDatagram(int descriptor, int waitMilliseconds)
{
    pollfd wanted{descriptor, POLLIN, 0};
    if (poll(&wanted, 1, waitMilliseconds) != 1) {
        return std::nullopt;
    }
    std::string datagram(65536, '\0');
    const ssize_t length = recv(descriptor, datagram.data(), datagram.size(), 0);
    if (length < 0) {
        return std::nullopt;
    }
    datagram.resize(static_cast<std::size_t>(length));
    return datagram;
}

void SendToMessagePort(const std::string& bytes, const char* address)
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in where = MessagePortAt(address);
    sendto(descriptor, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    close(descriptor);
}

bool MessagePortInUse()
{
    return ListedIn("/proc/net/udp") || ListedIn("/proc/net/udp6");
}

bool WaitForMessagePort()
{
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!MessagePortInUse()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void CloseDescriptor(int descriptor)
{
    if (descriptor >= 0) {
        close(descriptor);
    }
}

}  // namespace harness
