// carddrop: reads a customer's name, address and age into a CustomerRecord
// and sends its 76-byte image as one datagram to the message port of this
// computer, where cardcatch waits for it.
#include <cstdlib>
#include <iostream>

#include "customer_record.h"
#include "entries.h"
#include "socket_frame.h"

namespace {

CustomerRecord customerRecord;

bool SendRecord()
{
    return SendDatagram(reinterpret_cast<const char*>(&customerRecord), sizeof customerRecord);
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    PrintSenderBanner();
    std::cout << "Type a  message to send" << std::endl << std::endl;
    ReadEntries(customerRecord);
    std::cout << std::endl;
    OpenSenderSocket(startupRecord);
    if (!SendRecord()) {
        ExitBecause(REASON_NOT_SENT);
    }
    std::cout << "Message sent" << std::endl;
    CloseSocketAndExit(EXIT_SUCCESS);
}
