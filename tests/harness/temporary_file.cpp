#include "temporary_file.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.h"

namespace harness {

namespace {

// What the watchdog runs, made before it is forked: from fork on it makes
// system calls alone, as a started program's child does (child_process.cpp).
struct Removal {
    std::string folder;
    std::string failure;  // its message when the folder outlives PATIENCE
    char* argv[5];
};

std::chrono::nanoseconds Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs rm on the folder, its errors unshown: a file that appears while it
// runs makes it fail, and the caller tries again.
void RemoveOnce(Removal& removal)
{
    const pid_t remover = fork();
    if (remover == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDERR_FILENO) != STDERR_FILENO) {
            _exit(127);
        }
        execv(removal.argv[0], removal.argv);
        _exit(127);
    }
    int status;
    while (remover > 0 && waitpid(remover, &status, 0) < 0 && errno == EINTR) {
    }
}

// The watchdog: keeps the read end of the pipe as its standard input and
// standard error for its one message, and no other descriptor of the test
// process (no socket of a test's, which would keep a port bound); waits for
// the end of the pipe, which comes when the test process has ended, then
// removes the folder, within PATIENCE.
[[noreturn]] void Watch(int readEnd, Removal& removal)
{
    const int null = open("/dev/null", O_RDWR);
    if (dup2(readEnd, STDIN_FILENO) != STDIN_FILENO || null < 0 || dup2(null, STDOUT_FILENO) != STDOUT_FILENO ||
        close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
        _exit(1);
    }
    char ignored[64];
    ssize_t count;
    do {
        count = read(STDIN_FILENO, ignored, sizeof ignored);
    } while (count > 0 || (count < 0 && errno == EINTR));
    const auto deadline = Now() + PATIENCE;
    for (;;) {
        RemoveOnce(removal);
        if (access(removal.folder.c_str(), F_OK) != 0 && errno == ENOENT) {
            _exit(0);
        }
        if (Now() >= deadline) {
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, removal.failure.data(), removal.failure.size());
            _exit(1);
        }
        const timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Starts the folder's watchdog: double-forked, so that it is nobody's child
// in the test's tree of processes, in a session of its own. The pipe's
// write end, which this process keeps open until it ends, is closed in
// every program that a test starts (O_CLOEXEC) and in the watchdog.
void StartWatchdog(const std::string& folder)
{
    static Removal removal;
    removal.folder = folder;
    removal.failure = "the watchdog of test process " + std::to_string(getpid()) + " could not remove " + folder +
                      " within " + std::to_string(PATIENCE.count()) + " ms\n";
    static char rm[] = "/bin/rm", recursive[] = "-rf", last[] = "--";
    removal.argv[0] = rm;
    removal.argv[1] = recursive;
    removal.argv[2] = last;
    removal.argv[3] = removal.folder.data();
    removal.argv[4] = nullptr;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 for the watchdog of " << folder << ": " << std::strerror(errno);
        return;
    }
    const pid_t first = fork();
    if (first == 0) {
        close(ends[1]);
        if (setsid() < 0) {
            _exit(1);
        }
        const pid_t watchdog = fork();
        if (watchdog == 0) {
            Watch(ends[0], removal);
        }
        _exit(watchdog < 0 ? 1 : 0);
    }
    close(ends[0]);
    int status = 0;
    pid_t waited;
    do {
        waited = first < 0 ? -1 : waitpid(first, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the watchdog of " << folder << " did not start: nothing removes it should this test "
                      << "process be killed";
    }
    // The write end stays open until this process ends, in this process alone.
}

}  // namespace

const std::string& TestFolder()
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = ::testing::TempDir() + "dropcatch-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp(" << pattern << "): " << std::strerror(errno);
            static const std::string fallback = ::testing::TempDir();
            return fallback;
        }
        StartWatchdog(pattern);
        folder = pattern + "/";
    }
    return folder;
}

}  // namespace harness
