// How cardcatch shows a received customer record on the console.
#pragma once

#include "customer_record.h"

// "Message received", an empty line, the name, address and age lines and one
// more empty line. A text shows up to its first zero byte and never past
// its field; the age shows in decimal.
void ShowRecord(const CustomerRecord& record);
