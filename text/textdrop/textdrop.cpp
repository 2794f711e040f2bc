// textdrop: reads one typed line and sends its bytes as one datagram to the
// message port of this computer, where textcatch waits for it.
#include <cstdlib>
#include <iostream>

#include "socket_frame.h"

namespace {

// The datagram is the line's bytes exactly: no terminator, no line break.
bool SendText()
{
    return SendDatagram(inputLine.data(), inputLine.size());
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    PrintSenderBanner();
    std::cout << "Type a  message to send ...   ";
    ReadLine();
    OpenSenderSocket(startupRecord);
    if (!SendText()) {
        ExitBecause(REASON_NOT_SENT);
    }
    std::cout << "Message sent" << std::endl;
    CloseSocketAndExit(EXIT_SUCCESS);
}
