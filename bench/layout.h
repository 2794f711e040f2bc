/* The sizes the floor and the benchmark's inputs are built from, stated once
   for bench/: the customer record's layout and the longest text textcatch
   shows. The build holds them against the programs' own declarations
   (layout_check.cpp); bench/run.sh has them from the harness. */
#ifndef BENCH_LAYOUT_H
#define BENCH_LAYOUT_H

#define RECORD_SIZE 76
#define NAME_OFFSET 0
#define NAME_WIDTH 20
#define AGE_OFFSET 20
#define AGE_WIDTH 4
#define ADDRESS_OFFSET 24
#define ADDRESS_WIDTH 50
#define LONGEST_TEXT 99

/* Each field above as FIELD(member, offset, width), member the name of the
   programs' own: layout_check.cpp holds each against that member, and checks
   that they and the tail fill the record. */
#define RECORD_FIELDS(FIELD) \
    FIELD(name, NAME_OFFSET, NAME_WIDTH) \
    FIELD(age, AGE_OFFSET, AGE_WIDTH) \
    FIELD(address, ADDRESS_OFFSET, ADDRESS_WIDTH)

#endif
