// textcatch: waits on the message port for one datagram and prints it as text.
#include <cstdlib>

#include "socket_frame.h"

namespace {

// The received text and its terminator: a datagram of at most 99 bytes.
char messageBuffer[100];

// Returns only when a datagram that fits has arrived; it is then zero-terminated.
void ReceiveText()
{
    const int length = ReceiveDatagram(messageBuffer, sizeof messageBuffer - 1);
    messageBuffer[length] = '\0';
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    StartConsole("textcatch");
    PrintReceiverBanner();
    PrintWaitingLine();
    OpenReceiverSocket(startupRecord);
    ReceiveText();
    Print("Message received:   ");
    PrintText(messageBuffer, sizeof messageBuffer);
    PrintLine();
    CloseSocketAndExit(EXIT_SUCCESS);
}
