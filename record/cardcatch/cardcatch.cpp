// cardcatch: waits on the message port for one CustomerRecord image and
// prints its name, address and age.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "customer_record.h"
#include "socket_frame.h"

namespace {

// All zero at start and received into once: bytes that a short datagram does
// not reach stay zero.
CustomerRecord customerRecord;

// Returns only when a datagram of at most 76 bytes has arrived.
void ReceiveRecord()
{
    ReceiveDatagram(reinterpret_cast<char*>(&customerRecord), sizeof customerRecord);
}

// A text field up to its first zero byte, and never past its width: a field
// without a zero byte shows whole.
void PrintText(const char* field, std::size_t width)
{
    std::cout.write(field, std::find(field, field + width, '\0') - field);
}

}  // namespace

int main()
{
    WSADATA startupRecord;

    PrintReceiverBanner();
    PrintWaitingLine();
    OpenReceiverSocket(startupRecord);
    ReceiveRecord();

    std::cout << "Message received" << std::endl << std::endl;
    std::cout << "Customer name:\t\t";
    PrintText(customerRecord.name, sizeof customerRecord.name);
    std::cout << std::endl;
    std::cout << "Customer address:\t";
    PrintText(customerRecord.address, sizeof customerRecord.address);
    std::cout << std::endl;
    std::cout << "Customer age:\t\t" << ImageOrder(customerRecord.age) << std::endl << std::endl;
    CloseSocketAndExit(EXIT_SUCCESS);
}
