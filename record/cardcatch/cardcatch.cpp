// cardcatch: waits on the message port for one CustomerRecord image and
// prints its name, address and age.
#include <cstdlib>
#include <string>

#include "customer_record.h"
#include "show_record.h"
#include "socket_frame.h"

namespace {

// The usage that --help writes, around the port and address it uses; its
// details give the record's size, the longest datagram that it takes.
constexpr const char* USAGE_SUMMARY =
    "Waits for one customer record from carddrop, or any sender on this\n"
    "computer, and shows its name, address and age.";
const std::string USAGE_DETAILS =
    "It shows a banner and a waiting line, then the three fields of the first\n"
    "datagram to arrive; on a terminal tab passes, but any other control in them\n"
    "shows as ^X, DEL as ^? and a C1 control as M-^X. Then it waits for a key: a\n"
    "line that holds a character other than white space.\n"
    "Exit status: 0 when a record was received and shown; 1 when the sockets\n"
    "library did not start, the socket could not be created, the port could not\n"
    "be bound, the receive failed (a datagram longer than a " + std::to_string(sizeof(CustomerRecord)) +
    "-byte record\n"
    "included), or standard output could not be written.";

// All zero at start and received into once: bytes that a short datagram does
// not reach stay zero.
CustomerRecord customerRecord;

// The receive step: returns only when a datagram of at most a record's size
// (sizeof customerRecord) has arrived at the start of the record.
void ReceiveRecord()
{
    ReceiveDatagram(reinterpret_cast<char*>(&customerRecord), sizeof customerRecord);
}

}  // namespace

int main(int argc, char* argv[])
{
    WSADATA startupRecord;

    StartConsole("cardcatch");
    AnswerOption(argc, argv, USAGE_SUMMARY, USAGE_DETAILS);
    PrintReceiverBanner();
    PrintWaitingLine();
    OpenReceiverSocket(startupRecord);
    ReceiveRecord();
    ShowRecord(customerRecord);
    CloseSocketAndExit(EXIT_SUCCESS);
}
