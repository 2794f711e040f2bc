// textcatch: waits on the message port for one datagram and prints it as text.
#include <cstdlib>
#include <string>

#include "show_text.h"
#include "socket_frame.h"

namespace {

// The usage that --help writes, around the port and address it uses; its
// details give the longest datagram that it takes.
constexpr const char* USAGE_SUMMARY =
    "Waits for one datagram from textdrop, or any sender on this computer, and\n"
    "shows it as text.";
const std::string USAGE_DETAILS =
    "It shows a banner and a waiting line, then the text of the first datagram\n"
    "to arrive; on a terminal tab passes, but any other control shows as ^X,\n"
    "DEL as ^? and a C1 control as M-^X. Then it waits for a key: a line that\n"
    "holds a character other than white space.\n"
    "Exit status: 0 when a text was received and shown; 1 when the sockets\n"
    "library did not start, the socket could not be created, the port could not\n"
    "be bound, the receive failed (a datagram longer than " + std::to_string(MESSAGE_BUFFER_SIZE - 1) +
    " bytes included),\n"
    "or standard output could not be written.";

// All zero at start and received into once.
char messageBuffer[MESSAGE_BUFFER_SIZE];

// The receive step: returns only when a datagram of at most
// MESSAGE_BUFFER_SIZE - 1 bytes has arrived at the start of messageBuffer,
// with a zero byte right after it.
void ReceiveText()
{
    const int length = ReceiveDatagram(messageBuffer, MESSAGE_BUFFER_SIZE - 1);
    messageBuffer[length] = '\0';
}

}  // namespace

int main(int argc, char* argv[])
{
    WSADATA startupRecord;

    StartConsole("textcatch");
    AnswerOption(argc, argv, USAGE_SUMMARY, USAGE_DETAILS);
    PrintReceiverBanner();
    PrintWaitingLine();
    OpenReceiverSocket(startupRecord);
    ReceiveText();
    ShowText(messageBuffer);
    CloseSocketAndExit(EXIT_SUCCESS);
}
