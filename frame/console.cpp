#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "console_platform.h"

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

// Whether received text is shown escaped, standard output being a terminal.
bool escapeControlBytes = false;

// Notes the reason of the first failed write; a failed stream writes
// nothing more, so the reason is still that of the write that failed.
void CheckOutput()
{
    if (!std::cout && outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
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
enum ChunkEnd { LINE_FEED, INPUT_END, CHUNK_FULL };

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
            return CHUNK_FULL;  // what came before the wait; the line goes on
        }
        return std::feof(stdin) ? INPUT_END : CHUNK_FULL;
    }
}

// std::cin reads the same standard input as C stdio; it is told of the end
// of input, so that the closing pause does not wait for more.
void MarkInputEnded(bool nothingTaken)
{
    std::cin.setstate(nothingTaken ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
}

// The closing pause: one character other than white space, read as
// formatted input. Enter alone or a line of blanks does not end it; the end
// of input, an earlier failed read or a read error ends it at once.
void WaitForKey()
{
    char key;
    std::cin >> key;
}

// Writes one byte of received text to a terminal: as it is, or a control
// byte in the caret form that cat -v and less use.
void PutForTerminal(unsigned char byte)
{
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7f) || byte >= 0xa0) {
        std::cout.put(static_cast<char>(byte));
    } else if (byte == 0x7f) {
        std::cout << "^?";
    } else if (byte < 0x20) {
        std::cout << '^' << static_cast<char>(byte + 0x40);
    } else {
        std::cout << "M-^" << static_cast<char>(byte - 0x80 + 0x40);
    }
}

// The length of the valid UTF-8 character of two to four bytes that starts
// text, or 0 when there is none. Its bytes 0x80 to 0x9F are then part of a
// character, not C1 controls. The C1 controls themselves, U+0080 to U+009F,
// count as no character to show.
std::size_t Utf8CharacterLength(const unsigned char* text, std::size_t left)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        low = lead == 0xc2 ? 0xa0 : 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
    }
    if (length == 0 || length > left || text[1] < low || text[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xbf) {
            return 0;
        }
    }
    return length;
}

}  // namespace

void StartConsole(const char* name)
{
    programName = name;
    escapeControlBytes = OutputIsTerminal();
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
        const std::size_t room = std::min(sizeof lineChunk, limit - inputLine.size() + 1);
        std::size_t taken;
        const ChunkEnd end = ReadChunk(room, taken);
        if (end == LINE_FEED) {
            // The line feed is not part of the line.
            inputLine.append(lineChunk, taken - 1);
            if (LINE_READ_SEES_CARRIAGE_RETURN && !inputLine.empty() && inputLine.back() == '\r') {
                inputLine.pop_back();
            }
            return true;
        }
        inputLine.append(lineChunk, taken);
        if (end == INPUT_END) {
            MarkInputEnded(inputLine.empty());
            return true;
        }
        if (inputLine.size() == limit) {
            return false;
        }
        // A long line: room for all of it at once, so that it grows
        // without being copied again.
        inputLine.reserve(limit);
    }
}

void SkipRestOfLine()
{
    std::size_t taken;
    for (;;) {
        const ChunkEnd end = ReadChunk(sizeof lineChunk, taken);
        if (end == LINE_FEED) {
            return;
        }
        if (end == INPUT_END) {
            MarkInputEnded(false);
            return;
        }
    }
}

void PrintText(const char* bytes, std::size_t width)
{
    receivedTextWritten = true;
    const std::size_t length = std::find(bytes, bytes + width, '\0') - bytes;
    if (!escapeControlBytes) {
        std::cout.write(bytes, static_cast<std::streamsize>(length));
        CheckOutput();
        return;
    }
    const auto* const text = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t at = 0; at < length;) {
        const std::size_t character = Utf8CharacterLength(text + at, length - at);
        if (character > 0) {
            std::cout.write(bytes + at, static_cast<std::streamsize>(character));
            at += character;
        } else {
            PutForTerminal(text[at]);
            ++at;
        }
    }
    CheckOutput();
}

void CloseConsoleAndExit(int exitStatus)
{
    PrintLine("Socket closed");
    PrintLine();
    PrintLine("(press a key to continue)");
    if (outputError != 0) {
        std::cerr << programName << ": " << (receivedTextWritten ? "the message that arrived could not be shown: " : "")
                  << "cannot write to standard output: " << std::strerror(outputError) << std::endl;
        exitStatus = EXIT_FAILURE;
    }
    WaitForKey();
    std::exit(exitStatus);
}
