#include "line_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "console.h"
#include "console_platform.h"

std::string inputLine;

namespace {

// The reason line of a run that could not read its entries.
constexpr const char* REASON_NO_INPUT = "Exiting the program because standard input could not be read";

// The piece of a line that one getline takes, and getline's terminating
// zero byte.
char linePiece[LINE_PIECE + 1];

// A read of standard input has failed, and std::cin says so with badbit.
// Standard input opened without blocking, with nothing to read yet, is
// waited for, and the stream is cleared for the read to go on; any other
// error ends the run.
void OnReadError()
{
    const int reason = errno;
    if (WaitedToReadAgain(reason)) {
        return;
    }
    std::cerr << ProgramName() << ": cannot read standard input: " << std::strerror(reason) << std::endl;
    PrintLine(REASON_NO_INPUT);
    CloseConsoleAndExit(EXIT_FAILURE);
}

// Drops the carriage return of a line that ended in CR LF, where the system
// leaves it in the line.
void DropCarriageReturn()
{
    if (LINE_READ_SEES_CARRIAGE_RETURN && !inputLine.empty() && inputLine.back() == '\r') {
        inputLine.pop_back();
    }
}

}  // namespace

bool ReadLine(std::size_t limit)
{
    inputLine.clear();
    if (!std::cin.good()) {
        std::cin.setstate(std::ios::failbit);
        return true;
    }
    for (;;) {
        // The rest of the line to one byte past the limit, where a carriage
        // return may still be part of the line's end and any other byte
        // shows the line longer; and getline's terminating zero byte.
        const std::size_t room = std::min(sizeof linePiece, limit + 1 - inputLine.size() + 1);
        std::cin.getline(linePiece, static_cast<std::streamsize>(room));
        // gcount counts the zero bytes of the line too, and the line feed
        // when getline took it.
        const auto taken = static_cast<std::size_t>(std::cin.gcount());
        const std::ios::iostate state = std::cin.rdstate();
        if (state == std::ios::goodbit) {
            // getline takes a line feed that directly follows a full piece,
            // so the line may be one byte past the limit here.
            inputLine.append(linePiece, taken - 1);
            DropCarriageReturn();
            return inputLine.size() <= limit;
        }
        inputLine.append(linePiece, taken);
        if ((state & std::ios::badbit) != 0) {
            OnReadError();  // waited: the line goes on
            continue;
        }
        if ((state & std::ios::eofbit) != 0) {
            // As std::getline leaves the stream: failed too when the input
            // ended before any byte of the line.
            std::cin.clear(inputLine.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return inputLine.size() <= limit;
        }
        // The piece was filled before the line's end.
        std::cin.clear();
        if (inputLine.size() > limit) {
            return false;
        }
        // A long line: room for all of it at once, so that it grows
        // without being copied again.
        inputLine.reserve(limit + 1);
    }
}
