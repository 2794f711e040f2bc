// textcatch: waits on the message port for one datagram and prints it as text.
#include <cstdlib>

#include "show_text.h"
#include "socket_frame.h"

namespace {

// All zero at start and received into once.
char messageBuffer[MESSAGE_BUFFER_SIZE];

// The receive step: returns only when a datagram of at most 99 bytes has
// arrived at the start of messageBuffer, with a zero byte right after it.
void ReceiveText()
{
    const int length = ReceiveDatagram(messageBuffer, MESSAGE_BUFFER_SIZE - 1);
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
    ShowText(messageBuffer);
    CloseSocketAndExit(EXIT_SUCCESS);
}
