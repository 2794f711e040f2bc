// textdrop: reads one typed line and sends its bytes as one datagram to the
// message port of this computer, where textcatch waits for it.
#include <cstdlib>

#include "socket_frame.h"

namespace {

// The send step: the line's bytes exactly, with no terminator and no line
// break, as one datagram. Returns only when it went out.
void SendText()
{
    SendDatagram(inputLine.data(), inputLine.size());
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    StartConsole("textdrop");
    PrintSenderBanner();
    PrintPrompt("Type a  message to send ...   ");
    // One byte more than a datagram can carry: a longer line is taken only
    // that far, and its send is then refused whole rather than cut.
    ReadLine(LARGEST_DATAGRAM + 1);
    OpenSenderSocket(startupRecord);
    SendText();
    PrintLine("Message sent");
    CloseSocketAndExit(EXIT_SUCCESS);
}
