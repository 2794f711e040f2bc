/*
 * Runs one side of a one-datagram UDP exchange over the loopback address, keeping its socket and
 * address in two process-wide variables. A sender opens, fills in the destination and sends; a
 * receiver opens, binds the same address and waits. The open step must come first, since sending
 * and receiving use whatever those variables then hold. Failures end the process here, so callers
 * get no error to check.
 */
#include "socket_frame.h"

#include <climits>
#include <cstdlib>

SOCKET activeSocket = 0;
sockaddr_in portAddress = {};

// Both constants are in host byte order; FillPortAddress does the conversion.
static_assert(MESSAGE_ADDRESS == INADDR_LOOPBACK);

namespace {

// The reason lines written after a failed step.
constexpr const char* REASON_NO_SOCKETS_LIBRARY =
    "Exiting the program because the Windows socket mechanism could not be initialised";
constexpr const char* REASON_NO_SOCKET = "Exiting the program because a socket could not be created";
constexpr const char* REASON_PORT_NOT_BOUND =
    "Exiting the program because binding to the requested port was not allowed (port may be in use)";
constexpr const char* REASON_NOT_SENT = "Exiting the program because the message could not be sent";

// The receivers bind the loopback address, as the senders aim at it: the
// exchange is between programs of this computer, and a datagram from another
// host never reaches the port.
void FillPortAddress()
{
    portAddress.sin_family = AF_INET;
    portAddress.sin_port = htons(MESSAGE_PORT);
    // On a little-endian host 0x7f000001 is swapped, so that memory holds the bytes 7f 00 00 01,
    // which is 127.0.0.1.
    portAddress.sin_addr.s_addr = htonl(MESSAGE_ADDRESS);
}

// Writes the reason line and closes with exit status 1.
[[noreturn]] void ExitBecause(const char* reason)
{
    PrintLine(reason);
    CloseSocketAndExit(EXIT_FAILURE);
}

}  // namespace

bool StartSockets(WSADATA& startupRecord)
{
    if (WSAStartup(MAKEWORD(2, 2), &startupRecord) != 0) {
        PrintLine("Error at WSAStartup()");
        return false;
    }
    return true;
}

bool CreateSocket(ProgramSide side)
{
    // Protocol 0 selects the default for an IPv4 datagram socket, UDP.
    activeSocket = socket(AF_INET, SOCK_DGRAM, 0);
    if (activeSocket == INVALID_SOCKET) {
        PrintLine(side == SENDER_SIDE ? "socket() failed" : "CreateSocket() failed");
        return false;
    }
    return true;
}

void SetDestination()
{
    FillPortAddress();
}

bool BindMessagePort()
{
    FillPortAddress();
    if (bind(activeSocket, reinterpret_cast<const sockaddr*>(&portAddress), sizeof portAddress) == SOCKET_ERROR) {
        PrintLine("bind() Failed!");
        return false;
    }
    return true;
}

void OpenSenderSocket(WSADATA& startupRecord)
{
    // ExitBecause does not return, so no socket is requested from a library that failed to start.
    if (!StartSockets(startupRecord)) {
        ExitBecause(REASON_NO_SOCKETS_LIBRARY);
    }
    if (!CreateSocket(SENDER_SIDE)) {
        ExitBecause(REASON_NO_SOCKET);
    }
    SetDestination();
}

void OpenReceiverSocket(WSADATA& startupRecord)
{
    if (!StartSockets(startupRecord)) {
        ExitBecause(REASON_NO_SOCKETS_LIBRARY);
    }
    if (!CreateSocket(RECEIVER_SIDE)) {
        ExitBecause(REASON_NO_SOCKET);
    }
    if (!BindMessagePort()) {
        ExitBecause(REASON_PORT_NOT_BOUND);
    }
}

// The length test comes before the cast to int: 2147483648 would not fit, and the short circuit
// keeps it from reaching sendto.
void SendDatagram(const char* data, std::size_t length)
{
    // A payload too long for sendto's length is refused whole, never cut.
    if (length > INT_MAX || sendto(activeSocket, data, static_cast<int>(length), 0,
                                   reinterpret_cast<const sockaddr*>(&portAddress),
                                   sizeof portAddress) == SOCKET_ERROR) {
        PrintLine("sendto() Failed!");
        ExitBecause(REASON_NOT_SENT);
    }
}

int ReceiveDatagram(char* buffer, int length)
{
    // An empty datagram gives 0, which is a success and not SOCKET_ERROR. No zero byte is added
    // after the data, so a caller that wants text must terminate it.
    const int received = recvfrom(activeSocket, buffer, length, 0, nullptr, nullptr);
    if (received == SOCKET_ERROR) {
        PrintLine("Receive failed");
        CloseSocketAndExit(EXIT_FAILURE);
    }
    return received;
}

void CloseSocketAndExit(int exitStatus)
{
    if (activeSocket != 0) {
        closesocket(activeSocket);
    }
    // Runs after the close, which still needs the library. Its result is ignored, as this is also
    // reached when start-up failed.
    WSACleanup();
    CloseConsoleAndExit(exitStatus);
}
