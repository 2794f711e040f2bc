#include "socket_frame.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>

SOCKET activeSocket = 0;
sockaddr_in portAddress = {};
std::string inputLine;

namespace {

// The reason lines written after a failed start-up step.
constexpr const char* REASON_NO_SOCKETS_LIBRARY =
    "Exiting the program because the Windows socket mechanism could not be initialised";
constexpr const char* REASON_NO_SOCKET = "Exiting the program because a socket could not be created";
constexpr const char* REASON_PORT_NOT_BOUND =
    "Exiting the program because binding to the requested port was not allowed (port may be in use)";

// The receivers bind the loopback address, as the senders aim at it: the
// exchange is between programs of this computer, and a datagram from another
// host never reaches the port.
void FillPortAddress()
{
    portAddress.sin_family = AF_INET;
    portAddress.sin_port = htons(MESSAGE_PORT);
    portAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

// The closing pause: one character other than white space, read as
// formatted input. Enter alone or a line of blanks does not end it; the end
// of input, or an earlier failed read, ends it at once.
void WaitForKey()
{
    char key;
    std::cin >> key;
}

}  // namespace

void PrintSenderBanner()
{
    std::cout << "Local Inter-Process Communication (sender side)" << std::endl;
    std::cout << "This program waits for the user to type a message, and" << std::endl;
    std::cout << "then sends it to port 8007 on the local computer." << std::endl;
    std::cout << std::string(54, '-') << std::endl;
}

void PrintReceiverBanner()
{
    std::cout << "Local Inter-Process Communication (receiver side)" << std::endl;
    std::cout << "This program waits for a message to arrive on port 8007 (decimal)." << std::endl;
    std::cout << "The message is displayed and then the process exits when a key is pressed." << std::endl;
    std::cout << std::string(74, '-') << std::endl;
}

void PrintWaitingLine()
{
    std::cout << "Waiting for message ...   " << std::flush;
}

void ReadLine()
{
    // std::cin is tied to std::cout, so a pending prompt shows before the wait.
    std::getline(std::cin, inputLine);
#ifndef _WIN32
    // A line typed on Windows ends in CR LF. Windows' text mode reads that as
    // one line feed before the line gets here; on other systems the CR is
    // still there and is dropped here, once. The stream stays good only when
    // the line ended with a line feed.
    if (std::cin.good() && !inputLine.empty() && inputLine.back() == '\r') {
        inputLine.pop_back();
    }
#endif
}

void PrintText(const char* bytes, std::size_t width)
{
    std::cout.write(bytes, std::find(bytes, bytes + width, '\0') - bytes);
}

bool StartSockets(WSADATA& startupRecord)
{
    if (WSAStartup(MAKEWORD(2, 2), &startupRecord) != 0) {
        std::cout << "Error at WSAStartup()" << std::endl;
        return false;
    }
    return true;
}

bool CreateSocket(ProgramSide side)
{
    activeSocket = socket(AF_INET, SOCK_DGRAM, 0);
    if (activeSocket == INVALID_SOCKET) {
        std::cout << (side == SENDER_SIDE ? "socket() failed" : "CreateSocket() failed") << std::endl;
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
        std::cout << "bind() Failed!" << std::endl;
        return false;
    }
    return true;
}

void OpenSenderSocket(WSADATA& startupRecord)
{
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

bool SendDatagram(const char* data, std::size_t length)
{
    // A payload too long for sendto's length is refused whole, never cut.
    if (length > INT_MAX || sendto(activeSocket, data, static_cast<int>(length), 0,
                                   reinterpret_cast<const sockaddr*>(&portAddress),
                                   sizeof portAddress) == SOCKET_ERROR) {
        std::cout << "sendto() Failed!" << std::endl;
        return false;
    }
    return true;
}

int ReceiveDatagram(char* buffer, int length)
{
    const int received = recvfrom(activeSocket, buffer, length, 0, nullptr, nullptr);
    if (received == SOCKET_ERROR) {
        std::cout << "Receive failed" << std::endl;
        CloseSocketAndExit(EXIT_FAILURE);
    }
    return received;
}

void ExitBecause(const char* reason)
{
    std::cout << reason << std::endl;
    CloseSocketAndExit(EXIT_FAILURE);
}

void CloseSocketAndExit(int exitStatus)
{
    if (activeSocket != 0) {
        closesocket(activeSocket);
    }
    WSACleanup();
    std::cout << "Socket closed" << std::endl << std::endl;
    std::cout << "(press a key to continue)" << std::endl;
    WaitForKey();
    std::exit(exitStatus);
}
