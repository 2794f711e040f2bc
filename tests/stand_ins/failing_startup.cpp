// A stand-in for the start-up and clean-up of the sockets library, linked in
// front of the real layer by the test builds of the programs: the library
// never starts, and its release is marked on standard error, where the
// programs themselves never write.
#include <cstdio>

#include "sockets_interface.h"

int WSAStartup(WORD, WSADATA*)
{
    return WSAVERNOTSUPPORTED;
}

int WSACleanup()
{
    std::fputs("stand-in: WSACleanup\n", stderr);
    return SOCKET_ERROR;
}
