// The console's platform differences: the one place, beside the sockets
// interface (sockets_interface.h), where the frame depends on the system.
//
// Windows' C runtime reads standard input in text mode: it turns CR LF into
// one line feed and takes a Ctrl-Z byte as the end of input before a line
// reaches the frame. On POSIX systems the carriage return of a line typed
// as CR LF is still there, and the frame drops it itself.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iostream>
#include <string>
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
// control bytes act on the screen instead of showing. Windows' C runtime
// takes the NUL device for a terminal too, where a console's writes fail:
// there a console is told by its mode, which only a console has.
inline bool OutputIsTerminal()
{
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

#ifdef _WIN32
// The character that begins bytes in a code page whose characters take at
// most longest bytes, as the system decodes it: the fewest bytes, from one
// up to longest, that it converts to one character, and never a lead byte
// of a double-byte code page alone. Each conversion fails on bytes that the
// code page does not define as a character (MB_ERR_INVALID_CHARS): so a
// lead byte followed by a control, or by nothing, is no character, where a
// conversion without the flag would take the control as its second byte.
// A code point that comes back is kept as it is, a C1 control included,
// for the escaping rule to judge.
inline CodePageCharacter CharacterInCodePage(UINT codePage, UINT longest, std::string_view bytes)
{
    const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[0])) != 0;
    const std::size_t most = std::min<std::size_t>(longest, bytes.size());
    for (std::size_t length = lead ? 2 : 1; length <= most; ++length) {
        wchar_t units[2];
        const int count = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(length),
                                              units, 2);
        const bool high = count >= 1 && units[0] >= 0xd800 && units[0] <= 0xdbff;
        if (count == 1 && !high) {
            return {length, static_cast<char32_t>(units[0])};
        }
        if (count == 2 && high && units[1] >= 0xdc00 && units[1] <= 0xdfff) {
            return {length, 0x10000 + ((static_cast<char32_t>(units[0]) - 0xd800) << 10) +
                                (static_cast<char32_t>(units[1]) - 0xdc00)};
        }
    }
    return {0, 0};
}

// A code page of the system, as its own conversion reads it: characters of
// one byte, pairs of a double-byte code page, and the longer sequences of
// one such as 54936 (its MaxCharSize).
inline CodePage SystemCodePage(UINT codePage)
{
    CPINFO info{};
    const UINT longest = GetCPInfo(codePage, &info) ? info.MaxCharSize : 1;
    return [codePage, longest](std::string_view bytes) { return CharacterInCodePage(codePage, longest, bytes); };
}
#endif

// The code page of the terminal that standard output is, or none where the
// terminal reads UTF-8: on Windows the console's output code page, unless it
// is UTF-8 (65001); on POSIX systems always UTF-8, whatever the locale says.
inline CodePage CodePageOfOutput()
{
#ifdef _WIN32
    const UINT codePage = GetConsoleOutputCP();
    return codePage == CP_UTF8 ? CodePage() : SystemCodePage(codePage);
#else
    return CodePage();
#endif
}

// Writes UTF-8 text for the terminal that standard output is, its bytes as
// they are. True when it was written; false after a failed write, whose
// reason the stream or errno then holds. Windows' C runtime may carry bytes
// from 0x80 up to a console through a conversion of its own locale, which
// loses the console's characters (Wine's does): there the text goes to the
// console's handle directly, after what the stream holds.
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

#ifdef _WIN32
// Writes UTF-16 text to the console that standard output is, after what the
// stream holds: the characters that it shows whatever its code page, so
// that what ShownInCodePage escaped is exactly what the console shows. True
// when it was written; false after a failed write.
inline bool WriteToConsole(std::u16string_view text)
{
    if (!std::cout.flush()) {
        return false;
    }
    const std::wstring units(text.begin(), text.end());
    DWORD written = 0;
    if (!WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), units.data(), static_cast<DWORD>(units.size()), &written,
                       nullptr) ||
        written != units.size()) {
        errno = EIO;
        return false;
    }
    return true;
}
#endif

// Writes received text for the terminal that standard output is, escaped by
// the rule of what that terminal reads: codePage, on a Windows console of a
// code page other than UTF-8; UTF-8 where codePage is none, as it always is
// on POSIX systems, which compile that rule alone. True when it was written;
// false after a failed write, whose reason the stream or errno then holds.
inline bool WriteShownText(std::string_view text, const CodePage& codePage)
{
#ifdef _WIN32
    if (codePage) {
        return WriteToConsole(ShownInCodePage(text, codePage));
    }
#else
    static_cast<void>(codePage);
#endif
    return WriteToTerminal(ShownOnTerminal(text));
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
    if (reason != EAGAIN && reason != EWOULDBLOCK) {  // GCOVR_EXCL_BR_LINE: Linux's EWOULDBLOCK is EAGAIN
        return false;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, -1) >= 0 || errno == EINTR;
#endif
}
