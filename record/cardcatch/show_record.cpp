/*
 * Prints a record straight from its fixed-width fields, address before age.
 */
#include "show_record.h"

#include <string>

#include "console.h"

void ShowRecord(const CustomerRecord& record)
{
    PrintLine("Message received");
    PrintLine();
    Print("Customer name:\t\t");
    PrintText(record.name, sizeof record.name);
    PrintLine();
    Print("Customer address:\t");
    PrintText(record.address, sizeof record.address);
    PrintLine();
    // Without HostAge, a big-endian host would show age 1 as 16777216.
    PrintLine("Customer age:\t\t" + std::to_string(HostAge(record.age)));
    PrintLine();
}
