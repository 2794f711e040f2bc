#include "show_record.h"

#include <iostream>

#include "socket_frame.h"

void ShowRecord(const CustomerRecord& record)
{
    std::cout << "Message received" << std::endl << std::endl;
    std::cout << "Customer name:\t\t";
    PrintText(record.name, sizeof record.name);
    std::cout << std::endl;
    std::cout << "Customer address:\t";
    PrintText(record.address, sizeof record.address);
    std::cout << std::endl;
    std::cout << "Customer age:\t\t" << ImageOrder(record.age) << std::endl << std::endl;
}
