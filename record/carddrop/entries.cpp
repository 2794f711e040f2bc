#include "entries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "socket_frame.h"

namespace {

// Copies inputLine into a text field: its bytes up to its end or to a zero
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

}  // namespace

void ReadEntries(CustomerRecord& record)
{
    std::cout << "Customer name:\t\t";
    ReadLine();
    CopyText(record.name, sizeof record.name, "name");
    std::cout << "Customer address:\t";
    ReadLine();
    CopyText(record.address, sizeof record.address, "address");
    std::cout << "Customer age:\t\t";
    ReadLine();
    record.age = ImageOrder(AgeFromEntry(inputLine));
}

std::int32_t AgeFromEntry(const std::string& entry)
{
    const long long value = std::strtoll(entry.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
