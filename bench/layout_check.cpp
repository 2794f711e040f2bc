// bench/layout.h, the sizes the floor and the benchmark's inputs are built
// from, and the message port that the build reads for the floor and the
// harness (BENCH_MESSAGE_PORT), held against the programs' own declarations
// when the build compiles this file.
#include <cstddef>

#include "customer_record.h"
#include "exchange_constants.h"
#include "layout.h"
#include "show_text.h"

static_assert(sizeof(CustomerRecord) == RECORD_SIZE);
static_assert(offsetof(CustomerRecord, name) == NAME_OFFSET);
static_assert(sizeof CustomerRecord::name == NAME_WIDTH);
static_assert(offsetof(CustomerRecord, age) == AGE_OFFSET);
static_assert(sizeof CustomerRecord::age == AGE_WIDTH);
static_assert(offsetof(CustomerRecord, address) == ADDRESS_OFFSET);
static_assert(sizeof CustomerRecord::address == ADDRESS_WIDTH);
// The fields held above and the tail fill the record: a field added to it
// fails here until layout.h gives it and it is held above too.
static_assert(NAME_WIDTH + AGE_WIDTH + ADDRESS_WIDTH + sizeof CustomerRecord::tail == RECORD_SIZE);
static_assert(MESSAGE_BUFFER_SIZE - 1 == LONGEST_TEXT);
static_assert(BENCH_MESSAGE_PORT == MESSAGE_PORT);
