#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "console_platform.h"
#include "terminal_text.h"

std::string inputLine;

namespace {

// The reason line of a run that could not read its entries.
constexpr const char* REASON_NO_INPUT = "Exiting the program because standard input could not be read";

// What the error lines on standard error call the program.
const char* programName = "dropcatch";

// The system's reason for the first write to standard output that failed,
// 0 while every write has gone through.
int outputError = 0;

// Whether received text has been written, so that a receiver whose output
// fails says that it is the arrived message that could not be shown.
bool receivedTextWritten = false;

// Whether received text is shown escaped, standard output being a terminal,
// and the character set that terminal reads.
bool escapeControlBytes = false;
TerminalCharset terminalCharset = UTF8_TERMINAL;

// Notes the reason of the first failed write; a failed stream writes
// nothing more, so the reason is still that of the write that failed.
void CheckOutput()
{
    if (!std::cout && outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
}

// Reports on standard error the first write to standard output that
// failed, if one did; true when it did.
bool ReportOutputFailure()
{
    if (outputError == 0) {
        return false;
    }
    std::cerr << programName << ": " << (receivedTextWritten ? "the message that arrived could not be shown: " : "")
              << "cannot write to standard output: " << std::strerror(outputError) << std::endl;
    return true;
}

// A read of standard input has failed. Standard input opened without
// blocking and with nothing to read yet is waited for, as a blocking one
// would be, and the read goes on; any other error ends the run.
void OnReadError()
{
    const int reason = errno;
    if ((reason == EAGAIN || reason == EWOULDBLOCK) && WaitForInput()) {
        std::clearerr(stdin);
        return;
    }
    std::cerr << programName << ": cannot read standard input: " << std::strerror(reason) << std::endl;
    PrintLine(REASON_NO_INPUT);
    CloseConsoleAndExit(EXIT_FAILURE);
}

// How a read of a piece of a line ended.
enum ChunkEnd { LINE_FEED, INPUT_END, PIECE_TAKEN };

// The piece of a line that one read takes: at most 2 KiB, which the C
// library fills and copies with vector instructions (larger pieces it hands
// to string instructions that take a step for every byte). It is one array
// of the process, so that the size of every read into it is checked
// against the array's own.
char lineChunk[2048];

// The length of the text that fgets has put in lineChunk: up to the zero
// byte it ended it with. That is the last zero byte of the first room bytes,
// the line's own zero bytes included, as every byte that fgets did not
// write is still the line feed that ReadChunk filled in.
std::size_t TextLength(std::size_t room)
{
    const char* end = lineChunk + std::strlen(lineChunk);
    while (const void* zero = std::memchr(end + 1, '\0', static_cast<std::size_t>(lineChunk + room - end - 1))) {
        end = static_cast<const char*>(zero);
    }
    return static_cast<std::size_t>(end - lineChunk);
}

// Reads the line on standard input into lineChunk up to its line feed,
// which is taken too, or up to room - 1 bytes, whichever comes first; taken
// is the count of bytes read. C stdio finds the line feed in its buffer and
// copies the bytes in one piece. Waits for standard input opened without
// blocking; any other read error ends the run.
ChunkEnd ReadChunk(std::size_t room, std::size_t& taken)
{
    for (;;) {
        std::memset(lineChunk, '\n', room);
        const bool read = std::fgets(lineChunk, static_cast<int>(room), stdin) != nullptr;
        taken = read ? TextLength(room) : 0;
        if (taken > 0 && lineChunk[taken - 1] == '\n') {
            return LINE_FEED;
        }
        if (std::ferror(stdin)) {
            OnReadError();
            if (taken == 0) {
                continue;
            }
            return PIECE_TAKEN;  // what came before the wait; the line goes on
        }
        return std::feof(stdin) ? INPUT_END : PIECE_TAKEN;
    }
}

// Drops the carriage return of a line that ended in CR LF, where the C
// library leaves it in the line.
void DropCarriageReturn()
{
    if (LINE_READ_SEES_CARRIAGE_RETURN && !inputLine.empty() && inputLine.back() == '\r') {
        inputLine.pop_back();
    }
}

// std::cin reads the same standard input as C stdio; it is told of the end
// of input, so that the closing pause does not wait for more.
void MarkInputEnded(bool nothingTaken)
{
    std::cin.setstate(nothingTaken ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
}

// Whether the next byte of standard input is a line feed, which is then
// taken; any other byte is left unread.
bool LineFeedFollows()
{
    std::size_t taken;
    switch (ReadChunk(2, taken)) {
    case LINE_FEED:
        return true;
    case INPUT_END:
        MarkInputEnded(false);
        return false;
    case PIECE_TAKEN:
        break;
    }
    std::ungetc(static_cast<unsigned char>(lineChunk[0]), stdin);
    return false;
}

// The closing pause: one character other than white space, read as
// formatted input. Enter alone or a line of blanks does not end it; the end
// of input or an earlier failed read ends it at once, and so does a read
// error: the run's status stays as it is. Standard input opened without
// blocking, with nothing to read yet, is waited for.
void WaitForKey()
{
    char key;
    while (!(std::cin >> key) && std::ferror(stdin)) {
        const int reason = errno;
        if ((reason != EAGAIN && reason != EWOULDBLOCK) || !WaitForInput()) {
            return;
        }
        std::clearerr(stdin);
        std::cin.clear();
    }
}

}  // namespace

void StartConsole(const char* name)
{
    programName = name;
    escapeControlBytes = OutputIsTerminal();
    if (escapeControlBytes) {
        terminalCharset = TerminalCharsetOfOutput();
    }
}

void Print(std::string_view text)
{
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    CheckOutput();
}

void PrintLine(std::string_view text)
{
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size())) << std::endl;
    CheckOutput();
}

void PrintPrompt(std::string_view text)
{
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size())) << std::flush;
    CheckOutput();
}

void PrintSenderBanner()
{
    PrintLine("Local Inter-Process Communication (sender side)");
    PrintLine("This program waits for the user to type a message, and");
    PrintLine("then sends it to port 8007 on the local computer.");
    PrintLine("------------------------------------------------------");
}

void PrintReceiverBanner()
{
    PrintLine("Local Inter-Process Communication (receiver side)");
    PrintLine("This program waits for a message to arrive on port 8007 (decimal).");
    PrintLine("The message is displayed and then the process exits when a key is pressed.");
    PrintLine("--------------------------------------------------------------------------");
}

void PrintWaitingLine()
{
    PrintPrompt("Waiting for message ...   ");
}

bool ReadLine(std::size_t limit)
{
    inputLine.clear();
    if (!std::cin.good()) {
        std::cin.setstate(std::ios::failbit);
        return true;
    }
    for (;;) {
        // One byte past the limit: a carriage return there may still be
        // part of the line's end, and any other byte shows the line longer.
        const std::size_t room = std::min(sizeof lineChunk, limit + 1 - inputLine.size() + 1);
        std::size_t taken;
        const ChunkEnd end = ReadChunk(room, taken);
        if (end == LINE_FEED) {
            // The line feed is not part of the line.
            inputLine.append(lineChunk, taken - 1);
            DropCarriageReturn();
            return true;
        }
        inputLine.append(lineChunk, taken);
        if (end == INPUT_END) {
            MarkInputEnded(inputLine.empty());
            return inputLine.size() <= limit;
        }
        if (inputLine.size() > limit) {
            if (inputLine.back() == '\r' && LineFeedFollows()) {
                DropCarriageReturn();
                return true;
            }
            return false;
        }
        // A long line: room for all of it at once, so that it grows
        // without being copied again.
        inputLine.reserve(limit + 1);
    }
}

void PrintText(const char* bytes, std::size_t width)
{
    receivedTextWritten = true;
    const std::string_view text(bytes, static_cast<std::size_t>(std::find(bytes, bytes + width, '\0') - bytes));
    if (!escapeControlBytes) {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        CheckOutput();
    } else if (!WriteToTerminal(ShownOnTerminal(text, terminalCharset)) && outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
}

const char* ProgramName()
{
    return programName;
}

void EndAnswerAndExit()
{
    std::exit(ReportOutputFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

void CloseConsoleAndExit(int exitStatus)
{
    PrintLine("Socket closed");
    PrintLine();
    PrintLine("(press a key to continue)");
    if (ReportOutputFailure()) {
        exitStatus = EXIT_FAILURE;
    }
    WaitForKey();
    std::exit(exitStatus);
}
