// The console conventions that all four programs follow: the print steps,
// the banners and the waiting line, received text as it is shown, the
// closing lines and pause through which every run but an option's answer
// ends, and the end of that answer, which has neither. The line input is
// in line_input.h and the terminal's form of received text in
// terminal_text.h. The console makes no sockets call, so the programs'
// display steps, and the tests that drive them, use it alone; its closing
// lines still say "Socket closed", as every run's closing lines do, the
// runs that end before any socket was opened included.
//
// All of the programs' own text goes to standard output through the print
// steps, which note the first write that fails: the run then still goes on
// to its end, and CloseConsoleAndExit (EndAnswerAndExit after an option's
// answer) reports the failure on standard error and ends with status 1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// Writes the text that a field of received bytes holds: its bytes up to the
// first zero byte, and never past its width. Through a pipe or into a file
// every byte passes unchanged, but that Windows' C runtime writes each line
// feed as CR LF, as its text mode does everywhere; on a terminal the text is
// written as ShownOnTerminal gives it for UTF-8, or as ShownInCodePage gives
// it for a Windows console's other code page, so that no sender can move
// the cursor, retitle or clear the terminal.
void PrintText(const char* bytes, std::size_t width);

// The program's name, as StartConsole was given it.
const char* ProgramName();

// After a read of standard input that failed for reason: where standard
// input, opened without blocking, had nothing to read yet, waits until it
// has something or has ended, clears the stream's error for the read to go
// on, and returns true. False for any other reason, the stream as it was.
// The closing pause and the line read both wait this way.
bool WaitedToReadAgain(int reason);

// The end of a run that only answered --help or --version: no closing lines
// and no pause. A write to standard output that failed is reported on
// standard error, with status 1; otherwise the status is 0.
[[noreturn]] void EndAnswerAndExit();

// The end of every other run, once the program has released what it opened:
// writes the closing lines, reports on standard error a write to standard
// output that failed (then the status is 1), waits for a key at the closing
// pause and ends the process with exitStatus.
[[noreturn]] void CloseConsoleAndExit(int exitStatus);
