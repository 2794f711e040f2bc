#include "temporary_file.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_process.h"

namespace harness {

namespace {

// What the watchdog needs, made before it is forked: from fork on it makes
// system calls alone, as a started program's child does (child_process.cpp).
struct Watched {
    std::string folder;   // mkdtemp's pattern, then the folder
    std::string marker;   // NAME=value of the test process's environment, and its end
    std::string failure;  // its message when a process or the folder outlives PATIENCE
    char* removal[5];     // rm's arguments
};

// The variable in the test process's environment that every program it
// starts inherits, and each of theirs: its name, and a value that no other
// test process's has.
constexpr const char* MARKER = "DROPCATCH_TEST_PROCESS";

std::chrono::nanoseconds Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs rm on the folder, its errors unshown: a file that appears while it
// runs makes it fail, and the caller tries again.
void RemoveOnce(Watched& watched)
{
    const pid_t remover = fork();
    if (remover == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDERR_FILENO) != STDERR_FILENO) {
            _exit(127);
        }
        execv(watched.removal[0], watched.removal);
        _exit(127);
    }
    int status;
    while (remover > 0 && waitpid(remover, &status, 0) < 0 && errno == EINTR) {
    }
}

// Whether a process's environment holds the marker, as a whole variable.
bool Marked(const char* pid, const Watched& watched)
{
    static char path[64], environment[1 << 20];
    const char* parts[] = {"/proc/", pid, "/environ"};
    std::size_t length = 0;
    for (const char* part : parts) {
        for (; *part != '\0' && length + 1 < sizeof path; ++part) {
            path[length++] = *part;
        }
    }
    path[length] = '\0';
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    // The whole block, with a zero before it, so that each variable in it
    // follows a zero.
    std::size_t filled = 1;
    environment[0] = '\0';
    ssize_t count;
    while (filled < sizeof environment &&
           ((count = read(file, environment + filled, sizeof environment - filled)) > 0 || (count < 0 && errno == EINTR))) {
        filled += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    close(file);
    return memmem(environment, filled, watched.marker.data(), watched.marker.size() + 1) != nullptr;
}

// Kills (SIGKILL) every process but the watchdog whose environment holds
// the marker; true when it found none. Whatever a test started, and what
// that started in turn, a program that a terminal's hangup does not end
// among them, carries the marker.
bool KillMarked(const Watched& watched)
{
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) {
        return true;
    }
    static char entries[1 << 16];
    const pid_t self = getpid();
    bool none = true;
    ssize_t count;
    while ((count = getdents64(proc, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < count;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            pid_t pid = 0;
            const char* digit = entry->d_name;
            for (; *digit >= '0' && *digit <= '9'; ++digit) {
                pid = pid * 10 + (*digit - '0');
            }
            if (*digit == '\0' && pid > 0 && pid != self && Marked(entry->d_name, watched)) {
                kill(pid, SIGKILL);
                none = false;
            }
        }
    }
    close(proc);
    return none;
}

// Between two tries of the watchdog: ends it with its message once the
// deadline has passed, else waits a hundredth of a second.
void PauseUnlessPast(std::chrono::nanoseconds deadline, const Watched& watched)
{
    if (Now() >= deadline) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, watched.failure.data(), watched.failure.size());
        _exit(1);
    }
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
}

// The watchdog, in a session of its own: makes the folder and reports it
// (its name, or nothing when mkdtemp fails) on the report pipe, which it
// then closes. It keeps the read end of the watched pipe as its standard
// input, standard error for its one message, and no other descriptor of the
// test process (no socket of a test's, which would keep a port bound). It
// waits for the end of the watched pipe, which comes when the test process
// has ended, then kills every process left that holds the test process's
// marker, and removes the folder, within PATIENCE. Made by the watchdog,
// the folder cannot outlive a test process that a signal ends while the
// watchdog starts.
[[noreturn]] void Watch(int watchedEnd, int reportEnd, Watched& watched)
{
    // A test process that has already ended would end the watchdog at its
    // report (SIGPIPE), before it removes the folder.
    signal(SIGPIPE, SIG_IGN);
    if (mkdtemp(watched.folder.data()) != nullptr) {
        [[maybe_unused]] const ssize_t written = write(reportEnd, watched.folder.data(), watched.folder.size());
    } else {
        watched.folder.clear();
    }
    const int null = open("/dev/null", O_RDWR);
    if (dup2(watchedEnd, STDIN_FILENO) != STDIN_FILENO || null < 0 ||
        dup2(null, STDOUT_FILENO) != STDOUT_FILENO || close_range(STDERR_FILENO + 1, ~0U, 0) != 0 ||
        watched.folder.empty()) {
        _exit(1);
    }
    char ignored[64];
    ssize_t count;
    do {
        count = read(STDIN_FILENO, ignored, sizeof ignored);
    } while (count > 0 || (count < 0 && errno == EINTR));
    const auto deadline = Now() + PATIENCE;
    while (!KillMarked(watched)) {
        PauseUnlessPast(deadline, watched);
    }
    for (;;) {
        RemoveOnce(watched);
        if (access(watched.folder.c_str(), F_OK) != 0 && errno == ENOENT) {
            _exit(0);
        }
        PauseUnlessPast(deadline, watched);
    }
}

// Starts the watchdog, double-forked so that it is nobody's child in the
// test's tree of processes, and returns the folder that it made, or empty.
// The watched pipe's write end, which this process keeps open until it
// ends, is closed in every program that a test starts (O_CLOEXEC) and in
// the watchdog.
std::string StartWatchdog(const std::string& pattern)
{
    static Watched watched;
    watched.folder = pattern;
    const std::string value = std::to_string(getpid()) + "-" + std::to_string(Now().count());
    watched.marker = std::string(MARKER) + "=" + value;
    if (setenv(MARKER, value.c_str(), 1) != 0) {
        ADD_FAILURE() << "setenv(" << MARKER << "): " << std::strerror(errno);
    }
    watched.failure = "the watchdog of test process " + std::to_string(getpid()) + " could not end its programs (" +
                      watched.marker + ") and remove its folder (" + pattern + ") within " + std::to_string(PATIENCE.count()) +
                      " ms\n";
    static char rm[] = "/bin/rm", recursive[] = "-rf", last[] = "--";
    watched.removal[0] = rm;
    watched.removal[1] = recursive;
    watched.removal[2] = last;
    watched.removal[3] = watched.folder.data();
    watched.removal[4] = nullptr;
    int watchedEnds[2], reportEnds[2];
    if (pipe2(watchedEnds, O_CLOEXEC) != 0 || pipe2(reportEnds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 for the watchdog of the test's files: " << std::strerror(errno);
        return "";
    }
    const pid_t first = fork();
    if (first == 0) {
        close(watchedEnds[1]);
        close(reportEnds[0]);
        if (setsid() < 0) {
            _exit(1);
        }
        const pid_t watchdog = fork();
        if (watchdog == 0) {
            Watch(watchedEnds[0], reportEnds[1], watched);
        }
        _exit(watchdog < 0 ? 1 : 0);
    }
    close(watchedEnds[0]);
    close(reportEnds[1]);
    int status = 0;
    pid_t waited;
    do {
        waited = first < 0 ? -1 : waitpid(first, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // The folder's name, whole once the watchdog has closed the pipe.
    std::string folder;
    pollfd report{reportEnds[0], POLLIN, 0};
    char chunk[512];
    ssize_t count = 1;
    while (count != 0 && poll(&report, 1, static_cast<int>(PATIENCE.count())) == 1) {
        count = read(reportEnds[0], chunk, sizeof chunk);
        folder.append(chunk, count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    close(reportEnds[0]);
    if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || count != 0 || folder.empty()) {
        ADD_FAILURE() << "the watchdog of the test's files did not start, or made no folder " << pattern
                      << " within " << PATIENCE.count() << " ms";
        return "";
    }
    // The write end stays open until this process ends, in this process alone.
    return folder;
}

}  // namespace

const std::string& TestFolder()
{
    static std::string folder;
    if (folder.empty()) {
        const std::string made =
            StartWatchdog(::testing::TempDir() + "dropcatch-" + std::to_string(getpid()) + "-XXXXXX");
        if (made.empty()) {
            static const std::string fallback = ::testing::TempDir();
            return fallback;
        }
        folder = made + "/";
    }
    return folder;
}

}  // namespace harness
