// carddrop: reads a customer's name, address and age into a CustomerRecord
// and sends its 76-byte image as one datagram to the message port of this
// computer, where cardcatch waits for it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "customer_record.h"
#include "socket_frame.h"

namespace {

CustomerRecord customerRecord;

// Copies the entry into a text field: its bytes up to its end or to a zero
// byte inside it, at most the field's width less one, then a zero byte. The
// rest of the field stays zero. Says so when the text had to be cut.
void CopyText(char* field, std::size_t width, const char* fieldName)
{
    const std::size_t length = std::strlen(inputLine.c_str());
    const std::size_t kept = std::min(length, width - 1);
    std::memcpy(field, inputLine.data(), kept);
    field[kept] = '\0';
    if (kept < length) {
        std::cout << "(the " << fieldName << " was cut to its first " << kept << " bytes)" << std::endl;
    }
}

// The entry's number as atoi reads it (white space, a sign, decimal digits;
// 0 when there is none), held at the nearest limit of a signed 32-bit
// integer when it lies beyond one, where atoi would be undefined.
std::int32_t ConvertAge()
{
    const long long value = std::strtoll(inputLine.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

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
    std::cout << "Customer name:\t\t";
    ReadLine();
    CopyText(customerRecord.name, sizeof customerRecord.name, "name");
    std::cout << "Customer address:\t";
    ReadLine();
    CopyText(customerRecord.address, sizeof customerRecord.address, "address");
    std::cout << "Customer age:\t\t";
    ReadLine();
    customerRecord.age = ImageOrder(ConvertAge());
    std::cout << std::endl;
    OpenSenderSocket(startupRecord);
    if (!SendRecord()) {
        ExitBecause(REASON_NOT_SENT);
    }
    std::cout << "Message sent" << std::endl;
    CloseSocketAndExit(EXIT_SUCCESS);
}
