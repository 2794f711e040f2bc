// A stand-in for the start-up and clean-up of the POSIX sockets layer, which
// the test builds of the programs link in place of the layer's own: the
// library never starts, and its release is marked on standard error, where
// the programs themselves write nothing on this path.
#include <cstdio>

#include "posix/wsa_layer.h"

int wsa::WSAStartup(WORD, WSADATA*)
{
    return WSAVERNOTSUPPORTED;
}

int wsa::WSACleanup()
{
    std::fputs("stand-in: WSACleanup\n", stderr);
    return SOCKET_ERROR;
}
