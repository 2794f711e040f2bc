// The console's platform differences: the one place, beside the sockets
// interface (sockets_interface.h), where the frame depends on the system.
//
// Windows' C runtime reads standard input in text mode: it turns CR LF into
// one line feed and takes a Ctrl-Z byte as the end of input before a line
// reaches the frame. On POSIX systems the carriage return of a line typed
// as CR LF is still there, and the frame drops it itself.
#pragma once

#include <cerrno>
#include <iostream>
#include <string_view>

#include "terminal_text.h"

#ifdef _WIN32
// The console's files use std::min, which windows.h's min macro would
// replace; they include no sockets header, which windows.h could clash with.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

// Whether a carriage return directly before a line feed still reaches the
// line read and must be dropped there.
#ifdef _WIN32
inline constexpr bool LINE_READ_SEES_CARRIAGE_RETURN = false;
#else
inline constexpr bool LINE_READ_SEES_CARRIAGE_RETURN = true;
#endif

// Whether what standard input read ahead goes back to a file it can seek in
// when a program ends, as POSIX's C libraries do; Windows' C runtime gives
// nothing back.
#ifdef _WIN32
inline constexpr bool INPUT_GIVEN_BACK_AT_END = false;
#else
inline constexpr bool INPUT_GIVEN_BACK_AT_END = true;
#endif

// Whether standard output is a terminal (on Windows, a console), where
// control bytes act on the screen instead of showing.
inline bool OutputIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// The character set of the terminal that standard output is: on Windows the
// console's output code page, UTF-8 (65001) or another; on POSIX systems
// UTF-8, whatever the locale says.
inline TerminalCharset TerminalCharsetOfOutput()
{
#ifdef _WIN32
    return GetConsoleOutputCP() == CP_UTF8 ? UTF8_TERMINAL : CODE_PAGE_TERMINAL;
#else
    return UTF8_TERMINAL;
#endif
}

// Writes text for the terminal that standard output is, its bytes as they
// are. True when it was written; false after a failed write, whose reason
// the stream or errno then holds. Windows' C runtime may carry bytes from
// 0x80 up to a console through a conversion of its own locale, which loses
// the letters of the console's code page (Wine's does): there the text goes
// to the console's handle directly, after what the stream holds.
inline bool WriteToTerminal(std::string_view text)
{
#ifdef _WIN32
    if (!std::cout.flush()) {
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
        errno = EIO;
        return false;
    }
    return true;
#else
    return static_cast<bool>(std::cout.write(text.data(), static_cast<std::streamsize>(text.size())));
#endif
}

// After a read of standard input that failed for reason: when standard
// input, opened without blocking, has nothing to read yet, waits until it
// has something or has ended, and returns true, for the read to go on.
// False for any other reason, and where there is no such wait.
inline bool WaitedForInput(int reason)
{
#ifdef _WIN32
    static_cast<void>(reason);
    return false;
#else
    if (reason != EAGAIN && reason != EWOULDBLOCK) {
        return false;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, -1) >= 0 || errno == EINTR;
#endif
}
