// carddrop: reads a customer's name, address and age into a CustomerRecord
// and sends its whole image, sizeof(CustomerRecord) bytes, as one datagram
// to the message port of this computer, where cardcatch waits for it.
#include <cstdlib>

#include "customer_record.h"
#include "entries.h"
#include "socket_frame.h"

namespace {

// The usage that --help writes, around the port and address it uses.
constexpr const char* USAGE_SUMMARY =
    "Reads a customer's name, address and age from standard input and sends\n"
    "them as one customer record to cardcatch.";
constexpr const char* USAGE_DETAILS =
    "It shows a banner and a prompt for each entry; a name or an address too\n"
    "long for its field is cut, and an age beyond a 32-bit integer held at its\n"
    "limit, each with a note. Then it sends the record and says so, and waits\n"
    "for a key: a line that holds a character other than white space.\n"
    "Exit status: 0 when the record was sent; 1 when standard input could not\n"
    "be read, an entry was longer than one datagram carries, the sockets library\n"
    "did not start, the socket could not be created, the record could not be\n"
    "sent, or standard output could not be written.";

CustomerRecord customerRecord;

// The send step: the record's image, sizeof customerRecord bytes exactly,
// as one datagram.
// Returns only when it went out.
void SendRecord()
{
    SendDatagram(reinterpret_cast<const char*>(&customerRecord), sizeof customerRecord);
}

}  // namespace

int main(int argc, char* argv[])
{
    WSADATA startupRecord;

    StartConsole("carddrop");
    AnswerOption(argc, argv, USAGE_SUMMARY, USAGE_DETAILS);
    PrintSenderBanner();
    PrintLine("Type a  message to send");
    PrintLine();
    ReadEntries(customerRecord);
    PrintLine();
    OpenSenderSocket(startupRecord);
    SendRecord();
    PrintLine("Message sent");
    CloseSocketAndExit(EXIT_SUCCESS);
}
