// The console conventions that all four programs follow: the banners, the
// waiting line, the line read, received text as it is shown, and the
// closing lines and pause through which every run ends. Nothing here knows
// of sockets, so the programs' own entry and display steps, and the tests
// that drive them, use the console alone.
//
// All of the programs' own text goes to standard output through the print
// steps, which note the first write that fails: the run then still goes on
// to its end, and CloseConsoleAndExit reports the failure on standard
// error and ends with status 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The senders' input line, empty at start, filled by ReadLine.
extern std::string inputLine;

// The first step of every program: names it for its error lines and notes
// whether standard output is a terminal (see PrintText).
void StartConsole(const char* name);

// Write text. Print leaves it for more text of the same line; PrintLine
// ends it with a line break; PrintPrompt leaves the line open for the
// user's entry or the next text. PrintLine and PrintPrompt flush, so the
// text shows before any wait.
void Print(std::string_view text);
void PrintLine(std::string_view text = "");
void PrintPrompt(std::string_view text);

// The first four lines of each side's banner.
void PrintSenderBanner();
void PrintReceiverBanner();

// The receivers' "Waiting for message ...   ", with no line break, flushed so
// that it shows for the whole wait on the network.
void PrintWaitingLine();

// Reads one line of standard input into inputLine, as std::getline does,
// except that a carriage return directly before the line feed is dropped
// and that a line is taken only to one byte past limit. Returns false when
// the line, without its CR LF or line feed, is longer than limit: inputLine
// then holds its first limit + 1 bytes, and the rest of the line is still
// unread. At the end of input inputLine holds what was read before it,
// nothing when standard input had already ended. A read error ends the run:
// its line on standard error, then the reason line on standard output, and
// CloseConsoleAndExit with status 1.
bool ReadLine(std::size_t limit);

// Writes the text that a field of received bytes holds: its bytes up to the
// first zero byte, and never past its width. Through a pipe or into a file
// every byte passes unchanged; on a terminal the text is written as
// ShownOnTerminal gives it for the terminal's character set, so that no
// sender can move the cursor, retitle or clear the terminal.
void PrintText(const char* bytes, std::size_t width);

// The program's name, as StartConsole was given it.
const char* ProgramName();

// The end of a run that only answered --help or --version: no closing lines
// and no pause. A write to standard output that failed is reported on
// standard error, with status 1; otherwise the status is 0.
[[noreturn]] void EndAnswerAndExit();

// The end of every other run, once the program has released what it opened:
// writes the closing lines, reports on standard error a write to standard
// output that failed (then the status is 1), waits for a key at the closing
// pause and ends the process with exitStatus.
[[noreturn]] void CloseConsoleAndExit(int exitStatus);
