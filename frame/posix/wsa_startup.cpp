// Start-up and clean-up of the sockets library. They are a library of their
// own, which each program links beside the frame, so that the test builds
// whose library never starts can link a stand-in in its place; the layer's
// other operations do not depend on them.
#include "wsa_layer.h"

namespace wsa {

namespace {

int startupCount = 0;

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA* startupRecord)
{
    if (startupRecord == nullptr) {
        return WSAEFAULT;
    }
    const BYTE major = static_cast<BYTE>(versionRequested & 0xff);
    if (major < 2) {
        return WSAVERNOTSUPPORTED;
    }
    startupRecord->wVersion = MAKEWORD(2, 2);
    startupRecord->wHighVersion = MAKEWORD(2, 2);
    ++startupCount;
    return 0;
}

int WSACleanup()
{
    if (startupCount == 0) {
        return SOCKET_ERROR;
    }
    --startupCount;
    return 0;
}

}  // namespace wsa
