// Start-up and clean-up of the sockets library. They stand in a file of
// their own so that a test build can link stand-ins for them in front of the
// layer's library; the layer's other operations do not depend on them.
#include "wsa_layer.h"

namespace {

int startupCount = 0;

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA* startupRecord)
{
    const BYTE major = static_cast<BYTE>(versionRequested & 0xff);
    if (major < 2 || startupRecord == nullptr) {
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
