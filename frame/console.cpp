#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "console_platform.h"
#include "exchange_constants.h"
#include "terminal_text.h"

namespace {

// What the error lines on standard error call the program.
const char* programName = "dropcatch";

// The system's reason for the first write to standard output that failed,
// 0 while every write has gone through.
int outputError = 0;

// Whether received text has been written, so that a receiver whose output
// fails says that it is the arrived message that could not be shown.
bool receivedTextWritten = false;

// Whether received text is shown escaped, standard output being a terminal,
// and the code page that terminal reads, none where it reads UTF-8.
bool escapeControlBytes = false;
CodePage terminalCodePage;

// Notes the reason of a write that failed, unless an earlier one did: the
// system's, which the print steps clear errno for before they write, or EIO
// where it gave none.
void NoteFailedWrite()
{
    if (outputError == 0) {
        outputError = errno != 0 ? errno : EIO;  // GCOVR_EXCL_BR_LINE: a failed POSIX write always sets errno
    }
}

// Notes the reason of the first failed write to the stream; a failed stream
// writes nothing more, so the reason is still that of the write that failed.
void CheckOutput()
{
    if (!std::cout) {
        NoteFailedWrite();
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

// The closing pause: one character other than white space, read as
// formatted input. Enter alone or a line of blanks does not end it; the end
// of input or an earlier failed read ends it at once, and so does a read
// error: the run's status stays as it is. Standard input opened without
// blocking, with nothing to read yet, is waited for.
void WaitForKey()
{
    char key;
    while (!(std::cin >> key) && std::cin.bad() && WaitedToReadAgain(errno)) {
        // input has come, or has ended: read again
    }
}

// What std::cin read ahead of the run's last read goes back to standard
// input, where standard input can seek (a file), as the C library of a POSIX
// system gives back what it read ahead when a program ends: a next program
// that reads the same open file, as in { textdrop; textdrop; } < lines,
// goes on where this one stopped. Elsewhere, and once the stream has failed
// or ended, the seek does nothing. Windows' C runtime gives nothing back,
// and its text mode makes the stream's positions those of the translated
// text, not of the file, so there nothing is done.
void GiveBackUnreadInput()
{
    if (!INPUT_GIVEN_BACK_AT_END) {
        return;
    }
    const std::streampos taken = std::cin.tellg();
    if (taken != std::streampos(-1)) {
        std::cin.seekg(taken);
    }
}

}  // namespace

void StartConsole(const char* name)
{
    // The standard streams read and write the console themselves, with
    // buffers of their own, apart from C stdio, which no step uses.
    std::ios::sync_with_stdio(false);
    programName = name;
    escapeControlBytes = OutputIsTerminal();
    if (escapeControlBytes) {
        terminalCodePage = CodePageOfOutput();
    }
}

void Print(std::string_view text)
{
    errno = 0;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    CheckOutput();
}

void PrintLine(std::string_view text)
{
    errno = 0;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size())) << std::endl;
    CheckOutput();
}

void PrintPrompt(std::string_view text)
{
    errno = 0;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size())) << std::flush;
    CheckOutput();
}

void PrintSenderBanner()
{
    PrintLine("Local Inter-Process Communication (sender side)");
    PrintLine("This program waits for the user to type a message, and");
    PrintLine("then sends it to port " + std::to_string(MESSAGE_PORT) + " on the local computer.");
    PrintLine("------------------------------------------------------");
}

void PrintReceiverBanner()
{
    PrintLine("Local Inter-Process Communication (receiver side)");
    PrintLine("This program waits for a message to arrive on port " + std::to_string(MESSAGE_PORT) + " (decimal).");
    PrintLine("The message is displayed and then the process exits when a key is pressed.");
    PrintLine("--------------------------------------------------------------------------");
}

void PrintWaitingLine()
{
    PrintPrompt("Waiting for message ...   ");
}

void PrintText(const char* bytes, std::size_t width)
{
    receivedTextWritten = true;
    const std::string_view text(bytes, static_cast<std::size_t>(std::find(bytes, bytes + width, '\0') - bytes));
    errno = 0;
    if (!escapeControlBytes) {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        CheckOutput();
        return;
    }
    // On POSIX systems the text goes into the stream's buffer, and a write
    // that fails does so at the next flush, which notes it: there only a
    // terminal whose writes failed since the program started, at a time no
    // test can choose without a race, fails here. Windows' direct writes to
    // the console fail here.
    if (!WriteShownText(text, terminalCodePage)) {  // GCOVR_EXCL_BR_LINE: on POSIX only after a racy failure
        NoteFailedWrite();                          // GCOVR_EXCL_LINE: on POSIX only after a racy failure
    }
}

const char* ProgramName()
{
    return programName;
}

bool WaitedToReadAgain(int reason)
{
    if (!WaitedForInput(reason)) {
        return false;
    }
    std::cin.clear();
    return true;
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
    GiveBackUnreadInput();
    std::exit(exitStatus);
}
