// carddrop: reads a customer's name, address and age into a CustomerRecord
// and sends its 76-byte image as one datagram to the message port of this
// computer, where cardcatch waits for it.
#include <cstdlib>

#include "customer_record.h"
#include "entries.h"
#include "socket_frame.h"

namespace {

CustomerRecord customerRecord;

// The send step: the record's 76-byte image, exactly, as one datagram.
// Returns only when it went out.
void SendRecord()
{
    SendDatagram(reinterpret_cast<const char*>(&customerRecord), sizeof customerRecord);
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    StartConsole("carddrop");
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
