// The senders' line input: one line of standard input at a time into the
// process-wide input line, read through the standard streams.
#pragma once

#include <cstddef>
#include <string>

// The most bytes of a line that one read of standard input takes: a line
// grows piece by piece, so that its length is bounded by its limit alone.
// After a wait for input that was not there yet, the next piece starts
// where the read stopped.
inline constexpr std::size_t LINE_PIECE = 2047;

// The senders' input line, empty at start, filled by ReadLine.
extern std::string inputLine;

// Reads one line of standard input into inputLine, as std::getline does,
// except that a carriage return directly before the line feed is dropped
// and that a line is taken only to one byte past limit. Returns false when
// the line, without its CR LF or line feed, is longer than limit, whatever
// ends it: inputLine then holds its first limit + 1 bytes, and what follows
// them is still unread, but for a line feed directly behind them, which is
// taken. At the end of input inputLine holds what was read before it,
// nothing when standard input had already ended. Standard input opened
// without blocking is waited for. A read error ends the run: its line on
// standard error, then the reason line on standard output, and
// CloseConsoleAndExit with status 1.
bool ReadLine(std::size_t limit);
