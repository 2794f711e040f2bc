// The socket operations of the layer, each checking its arguments against
// what Windows Sockets accepts and passing the rest to the host.
#include <climits>
#include <cstring>

#include "bsd_sockets.h"
#include "wsa_layer.h"

namespace wsa {

namespace {

// The descriptor behind a handle that this layer can have handed out, or -1.
int Descriptor(SOCKET s)
{
    return s > 2 && s <= INT_MAX ? static_cast<int>(s) : -1;
}

// Reads an IPv4 destination or binding; false for anything else.
bool ReadIPv4(const sockaddr* name, int namelen, sockaddr_in& address)
{
    if (name == nullptr || namelen < static_cast<int>(sizeof address)) {
        return false;
    }
    std::memcpy(&address, name, sizeof address);
    return address.sin_family == AF_INET;
}

}  // namespace

SOCKET socket(int af, int type, int protocol)
{
    if (af != AF_INET || type != SOCK_DGRAM || (protocol != 0 && protocol != IPPROTO_UDP)) {
        return INVALID_SOCKET;
    }
    const int descriptor = bsd::OpenUdpSocket();
    return descriptor < 0 ? INVALID_SOCKET : static_cast<SOCKET>(descriptor);
}

int bind(SOCKET s, const sockaddr* name, int namelen)
{
    sockaddr_in address;
    const int descriptor = Descriptor(s);
    if (descriptor < 0 || !ReadIPv4(name, namelen, address)) {
        return SOCKET_ERROR;
    }
    return bsd::BindIPv4(descriptor, address.sin_addr.s_addr, address.sin_port) == 0 ? 0 : SOCKET_ERROR;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen)
{
    sockaddr_in address;
    const int descriptor = Descriptor(s);
    if (descriptor < 0 || len < 0 || flags != 0 || !ReadIPv4(to, tolen, address)) {
        return SOCKET_ERROR;
    }
    const long sent = bsd::SendIPv4(descriptor, buf, static_cast<std::size_t>(len), address.sin_addr.s_addr, address.sin_port);
    return sent < 0 ? SOCKET_ERROR : static_cast<int>(sent);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
{
    const int descriptor = Descriptor(s);
    if (descriptor < 0 || len < 0 || flags != 0 || from != nullptr || fromlen != nullptr) {
        return SOCKET_ERROR;
    }
    const long received = bsd::ReceiveWhole(descriptor, buf, static_cast<std::size_t>(len));
    return received < 0 ? SOCKET_ERROR : static_cast<int>(received);
}

int closesocket(SOCKET s)
{
    const int descriptor = Descriptor(s);
    if (descriptor < 0) {
        return SOCKET_ERROR;
    }
    return bsd::Close(descriptor) == 0 ? 0 : SOCKET_ERROR;
}

}  // namespace wsa
