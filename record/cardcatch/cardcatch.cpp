// cardcatch: waits on the message port for one CustomerRecord image and
// prints its name, address and age.
#include <cstdlib>

#include "customer_record.h"
#include "show_record.h"
#include "socket_frame.h"

namespace {

// All zero at start and received into once: bytes that a short datagram does
// not reach stay zero.
CustomerRecord customerRecord;

// The receive step: returns only when a datagram of at most 76 bytes has
// arrived at the start of the record.
void ReceiveRecord()
{
    ReceiveDatagram(reinterpret_cast<char*>(&customerRecord), sizeof customerRecord);
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    StartConsole("cardcatch");
    PrintReceiverBanner();
    PrintWaitingLine();
    OpenReceiverSocket(startupRecord);
    ReceiveRecord();
    ShowRecord(customerRecord);
    CloseSocketAndExit(EXIT_SUCCESS);
}
