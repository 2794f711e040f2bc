#include "bsd_sockets.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

sockaddr_in IPv4Address(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = port;
    host.sin_addr.s_addr = address;
    return host;
}

}  // namespace

namespace bsd {

int OpenUdpSocket()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0 || descriptor > STDERR_FILENO) {
        return descriptor;
    }
    // A standard stream was closed and the kernel reused its number. Move the
    // socket above them, so that a later read of standard input or write to
    // standard output never reaches the socket.
    const int moved = ::fcntl(descriptor, F_DUPFD, STDERR_FILENO + 1);
    ::close(descriptor);
    return moved;
}

int BindIPv4(int descriptor, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in host = IPv4Address(address, port);
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&host), sizeof host) == 0 ? 0 : -1;
}

long SendIPv4(int descriptor, const void* data, std::size_t length, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in host = IPv4Address(address, port);
    // A signal that interrupts a blocked send is not its failure. On loopback
    // a datagram send never blocks, so no test sees it interrupted.
    ssize_t sent;
    do {
        sent = ::sendto(descriptor, data, length, 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
    } while (sent < 0 && errno == EINTR);  // GCOVR_EXCL_BR_LINE: a loopback send never blocks, so never sees EINTR
    return sent;
}

long ReceiveWhole(int descriptor, void* buffer, std::size_t length)
{
    // recvfrom would cut a longer datagram silently; recvmsg says so in
    // MSG_TRUNC. A signal that interrupts the wait is not an end of it.
    iovec part{buffer, length};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t received;
    do {
        received = ::recvmsg(descriptor, &message, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0 || (message.msg_flags & MSG_TRUNC) != 0) {
        return -1;
    }
    return received;
}

int Close(int descriptor)
{
    return ::close(descriptor) == 0 ? 0 : -1;
}

}  // namespace bsd
