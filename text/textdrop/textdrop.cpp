// textdrop: reads one typed line and sends its bytes as one datagram to the
// message port of this computer, where textcatch waits for it.
#include <cstdlib>

#include "socket_frame.h"

namespace {

// The usage that --help writes, around the port and address it uses.
constexpr const char* USAGE_SUMMARY =
    "Reads one line from standard input and sends its bytes, without the line\n"
    "feed, as one datagram to textcatch.";
constexpr const char* USAGE_DETAILS =
    "It shows a banner and a prompt, reads the line, sends it and says so. A\n"
    "line longer than one datagram carries is not sent. Then it waits for a key:\n"
    "a line that holds a character other than white space.\n"
    "Exit status: 0 when the line was sent; 1 when standard input could not be\n"
    "read, the sockets library did not start, the socket could not be created,\n"
    "the line could not be sent, or standard output could not be written.";

// The send step: the line's bytes exactly, with no terminator and no line
// break, as one datagram. Returns only when it went out.
void SendText()
{
    SendDatagram(inputLine.data(), inputLine.size());
}

}  // namespace

int main(int argc, char* argv[])
{
    WSADATA startupRecord;

    StartConsole("textdrop");
    AnswerOption(argc, argv, USAGE_SUMMARY, USAGE_DETAILS);
    PrintSenderBanner();
    PrintPrompt("Type a  message to send ...   ");
    // A line longer than a datagram can carry is taken only to one byte past
    // that length, and its send is then refused whole rather than cut.
    ReadLine(LARGEST_DATAGRAM);
    OpenSenderSocket(startupRecord);
    SendText();
    PrintLine("Message sent");
    CloseSocketAndExit(EXIT_SUCCESS);
}
