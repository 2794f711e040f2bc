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

#endif
