// How carddrop turns the typed entries into its customer record.
#pragma once

#include <cstdint>
#include <string>

#include "customer_record.h"

// Asks for the name, the address and the age, each after its prompt, reads
// each line into inputLine and fills the record from it. A text too long for
// its field is cut and an age beyond the range of the record is held at its
// limit, each with a line that says so. An entry line longer than the
// largest datagram ends the run, with its reason line and status 1. The end
// of input is not reported; the entries not typed before it are empty.
void ReadEntries(CustomerRecord& record);

// The age that an entry gives: its number as atoi reads it (white space, a
// sign, decimal digits; 0 when there is none), held at the nearest limit of
// a signed 32-bit integer when it lies beyond one, where atoi would be
// undefined; and whether it was held, which carddrop's note says.
struct EntryAge {
    std::int32_t value;
    bool held;
};
EntryAge AgeFromEntry(const std::string& entry);
