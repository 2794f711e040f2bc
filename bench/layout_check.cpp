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
// Each field of layout.h's list where the record has its member.
#define HELD(member, offset, width)                          \
    static_assert(offsetof(CustomerRecord, member) == (offset)); \
    static_assert(sizeof CustomerRecord::member == (width));
RECORD_FIELDS(HELD)
// The fields of the list and the tail fill the record: a field added to it
// fails here until layout.h gives it and lists it.
#define WIDTH(member, offset, width) +(width)
static_assert(0 RECORD_FIELDS(WIDTH) + sizeof CustomerRecord::tail == RECORD_SIZE);
static_assert(MESSAGE_BUFFER_SIZE - 1 == LONGEST_TEXT);
static_assert(BENCH_MESSAGE_PORT == MESSAGE_PORT);
