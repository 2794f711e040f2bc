/* The sizes the floor and the benchmark's inputs are built from, stated once
   for bench/: the customer record's layout and the longest text textcatch
   shows. bench/run.sh checks them against the programs' own declarations
   before it measures, and reads them from here for its inputs. */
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
