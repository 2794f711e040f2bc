// A launcher that the Windows build makes for the tests of its programs in a
// console: it sets the console's output code page alone, leaving the input
// code page as chcp set it, then runs the program in the same console, with
// the same standard streams, and ends with its status:
//     output_code_page CODE_PAGE PROGRAM
// When the code page cannot be set or the program cannot be started, it
// says so on standard error and ends with 127.
#include <cstdio>
#include <cwchar>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

int Failed(const char* step)
{
    std::fprintf(stderr, "output_code_page: %s failed, error %lu\n", step, GetLastError());
    return 127;
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** const words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr || count != 3) {
        std::fputs("usage: output_code_page CODE_PAGE PROGRAM\n", stderr);
        return 127;
    }
    if (!SetConsoleOutputCP(static_cast<UINT>(std::wcstoul(words[1], nullptr, 10)))) {
        return Failed("SetConsoleOutputCP");
    }
    // A Windows path holds no double quote, so the path in quotes is one word.
    std::wstring commandLine = L"\"" + std::wstring(words[2]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(words[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return Failed("CreateProcessW");
    }
    // As cmd waits for a program it starts: the test that started the
    // console ends it, and the program with it, within its own bound.
    DWORD status = 127;
    if (WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(started.hProcess, &status)) {
        return Failed("the wait for the program");
    }
    return static_cast<int>(status);
}
