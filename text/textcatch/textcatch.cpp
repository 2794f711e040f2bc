// textcatch: waits on the message port for one datagram and prints it as text.
#include <cstdlib>

#include "received_text.h"
#include "socket_frame.h"

namespace {

// Returns only when a datagram that fits has arrived; it is then zero-terminated.
void ReceiveText()
{
    EndText(ReceiveDatagram(messageBuffer, sizeof messageBuffer - 1));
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
    ShowText();
    CloseSocketAndExit(EXIT_SUCCESS);
}
