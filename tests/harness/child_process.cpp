#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temporary_file.h"

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void MakePipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        std::abort();
    }
}

// Closes one of our descriptors and marks it closed.
void Close(int& descriptor)
{
    if (descriptor >= 0 && close(descriptor) != 0 && errno != EINTR) {
        ADD_FAILURE() << "close(" << descriptor << "): " << std::strerror(errno);
    }
    descriptor = -1;
}

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Moves what is readable on one pipe into text; closes the pipe at its end.
void Drain(int& descriptor, std::string& text)
{
    char chunk[65536];
    const ssize_t count = read(descriptor, chunk, sizeof chunk);
    if (count > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
    } else if (count == 0) {
        Close(descriptor);
    } else if (errno != EINTR) {
        ADD_FAILURE() << "read from the program's pipe: " << std::strerror(errno);
        Close(descriptor);
    }
}

// Waits up to the deadline for either pipe to have something, and reads it.
// False when nothing came in time or both pipes have ended.
bool PumpOnce(ChildProcess& child, Clock::time_point deadline)
{
    pollfd wanted[2] = {{child.output, POLLIN, 0}, {child.errors, POLLIN, 0}};
    if (child.output < 0 && child.errors < 0) {
        return false;
    }
    const int ready = poll(wanted, 2, MillisecondsLeft(deadline));
    if (ready < 0 && errno != EINTR) {
        ADD_FAILURE() << "poll: " << std::strerror(errno);
    }
    if (ready <= 0) {
        return false;
    }
    if (wanted[0].revents != 0) {
        Drain(child.output, child.outputSoFar);
    }
    if (wanted[1].revents != 0) {
        Drain(child.errors, child.errorsSoFar);
    }
    return true;
}

// Reads the program's output and errors until one of them, its pipe and
// what came of it so far, holds text; false when PATIENCE runs out or that
// pipe ends first.
bool ReadUntil(ChildProcess& child, const int& pipe, const std::string& soFar, const std::string& text)
{
    const auto deadline = Clock::now() + PATIENCE;
    while (soFar.find(text) == std::string::npos) {
        if (!PumpOnce(child, deadline) && (pipe < 0 || Clock::now() >= deadline)) {
            return false;
        }
    }
    return true;
}

// Waits up to the deadline for room in the pipe of the program's standard
// input, reading its output and errors meanwhile. True once a write can be
// tried again: there is room, or the program's end is closed, which the
// write then tells. False when the deadline comes first.
bool WaitForRoom(ChildProcess& child, Clock::time_point deadline)
{
    for (;;) {
        pollfd wanted[3] = {{child.input, POLLOUT, 0}, {child.output, POLLIN, 0}, {child.errors, POLLIN, 0}};
        const int ready = poll(wanted, 3, MillisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            return false;
        }
        if (ready > 0) {
            if (wanted[1].revents != 0) {
                Drain(child.output, child.outputSoFar);
            }
            if (wanted[2].revents != 0) {
                Drain(child.errors, child.errorsSoFar);
            }
            if (wanted[0].revents != 0) {
                return true;
            }
        }
        if (Clock::now() >= deadline) {
            return false;
        }
    }
}

int StatusOf(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// The bytes that an ended process, not yet reaped, has read in all: the
// first line of /proc/PID/io, rchar, which goes with the process once it is
// reaped. -1 where the system keeps no such count.
long long BytesRead(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long count = -1;
    return io >> name >> count && name == "rchar:" ? count : -1;
}

// Reaps the child if it has ended, once the bytes it read are taken; with
// wait set, waits for it to end. True once its status is known.
bool Reap(ChildProcess& child, bool wait)
{
    if (child.exitStatus >= 0) {
        return true;
    }
    siginfo_t ended{};
    int waited;
    do {
        waited = waitid(P_PID, static_cast<id_t>(child.pid), &ended, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG));
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        ADD_FAILURE() << "waitid(" << child.pid << "): " << std::strerror(errno);
        child.exitStatus = 127;
        return true;
    }
    // With WNOHANG, a child still running leaves si_pid 0.
    if (ended.si_pid != child.pid) {
        return false;
    }
    child.bytesRead = BytesRead(child.pid);
    int waitStatus;
    pid_t reaped;
    do {
        reaped = waitpid(child.pid, &waitStatus, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != child.pid) {
        ADD_FAILURE() << "waitpid(" << child.pid << "): " << std::strerror(errno);
        child.exitStatus = 127;
        return true;
    }
    child.exitStatus = StatusOf(waitStatus);
    return true;
}

// The steps in the child before its program runs, each of which can fail.
enum StartStep { STANDARD_STREAMS, DESCRIPTOR_LIMIT, EXEC, OWN_NETWORK, NON_BLOCKING_INPUT, TIED_TO_THE_TEST };

// What a step is called in a failure's message.
const char* StepName(StartStep step)
{
    switch (step) {
    case STANDARD_STREAMS:
        return "its standard streams";
    case DESCRIPTOR_LIMIT:
        return "setrlimit";
    case EXEC:
        return "execve";
    case OWN_NETWORK:
        return "unshare(CLONE_NEWNET)";
    case NON_BLOCKING_INPUT:
        return "fcntl(O_NONBLOCK)";
    case TIED_TO_THE_TEST:
        return "prctl(PR_SET_PDEATHSIG)";
    }
    return "an unknown step";
}

// What the child reports on its status pipe when a step before the program
// runs fails: which step, and the errno it failed with.
struct StartFailure {
    StartStep step;
    int error;
};

// In the child: makes a pipe end the given standard stream, or leaves the
// stream closed.
bool Connect(int stream, bool closed, int end)
{
    return closed ? close(stream) == 0 || errno == EBADF : dup2(end, stream) == stream;
}

// In the child: makes a file opened with flags the given standard stream.
bool ConnectFile(int stream, const char* path, int flags)
{
    const int file = open(path, flags);
    return file == stream || (file >= 0 && dup2(file, stream) == stream && close(file) == 0);
}

[[noreturn]] void FailStart(int statusPipe, StartStep step)
{
    const StartFailure failure{step, errno};
    // Nothing more can be done if the report cannot be written either.
    [[maybe_unused]] const ssize_t written = write(statusPipe, &failure, sizeof failure);
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch)
{
    // The test process's watchdog runs before its first program starts, and
    // the program inherits the marker by which it ends whatever is left.
    TestFolder();
    if (launch.command.empty()) {
        ADD_FAILURE() << "no command to start";
        exitStatus = 127;
        return;
    }
    std::vector<std::string> words = launch.command;
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The launch's variables, then each of the test process's own that they
    // do not set.
    std::vector<std::string> variables = launch.environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        // Its name and the '=' after it.
        const std::string_view named(*inherited, std::strcspn(*inherited, "=") + 1);
        if (std::none_of(variables.begin(), variables.end(),
                         [named](const std::string& variable) { return variable.starts_with(named); })) {
            envp.push_back(*inherited);
        }
    }
    envp.push_back(nullptr);
    const rlimit limit{static_cast<rlim_t>(launch.descriptorLimit), static_cast<rlim_t>(launch.descriptorLimit)};

    int in[2], out[2], err[2], status[2];
    MakePipe(in);
    if (launch.inputAhead.size() > PIPE_BUF ||
        write(in[1], launch.inputAhead.data(), launch.inputAhead.size()) !=
            static_cast<ssize_t>(launch.inputAhead.size())) {
        ADD_FAILURE() << "the input ahead of the start does not fit the pipe";
    }
    MakePipe(out);
    MakePipe(err);
    MakePipe(status);
    const pid_t test = getpid();
    pid = fork();
    if (pid == 0) {
        // From fork to exec the child makes system calls alone (prctl,
        // getppid, fcntl, open, dup2, close, setrlimit, unshare, execve,
        // write, _exit), on what was made before fork: it allocates nothing
        // and takes no lock. Each of them but prctl and unshare, which are
        // Linux's own, is on POSIX's list of async-signal-safe functions.
        // The end-to-end tests start no thread, so no lock can be held by a
        // thread that fork left behind; keeping to system calls all the same
        // means that a test which starts one cannot make a child hang before
        // its program runs. A failed step ends through _exit, which neither
        // flushes the test process's output buffers a second time nor runs
        // its exit handlers.
        //
        // The program is killed when the thread that started it, the test
        // process's only one, ends, however it ends: a test killed (by
        // CTest's timeout, SIGKILL) or ended by a signal that the program
        // ignores or handles leaves no program behind. If the test process
        // ended before the request, the child ends here.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            FailStart(status[1], TIED_TO_THE_TEST);
        }
        if (getppid() != test) {
            _exit(127);
        }
        if (launch.inputNonBlocking && fcntl(in[0], F_SETFL, O_NONBLOCK) != 0) {
            FailStart(status[1], NON_BLOCKING_INPUT);
        }
        if (!(launch.inputPath != nullptr ? ConnectFile(STDIN_FILENO, launch.inputPath, launch.inputFlags)
                                          : Connect(STDIN_FILENO, launch.inputClosed, in[0])) ||
            !(launch.outputPath != nullptr ? ConnectFile(STDOUT_FILENO, launch.outputPath, O_WRONLY)
                                           : Connect(STDOUT_FILENO, launch.outputClosed, out[1])) ||
            !Connect(STDERR_FILENO, launch.errorsClosed, err[1])) {
            FailStart(status[1], STANDARD_STREAMS);
        }
        if (launch.descriptorLimit > 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            FailStart(status[1], DESCRIPTOR_LIMIT);
        }
        if (launch.unreachableNetwork && unshare(CLONE_NEWNET) != 0) {
            FailStart(status[1], OWN_NETWORK);
        }
        execve(argv[0], argv.data(), envp.data());
        FailStart(status[1], EXEC);
    }
    const int forkError = errno;
    for (int* end : {&in[0], &out[1], &err[1], &status[1]}) {
        Close(*end);
    }
    input = in[1];
    output = out[0];
    errors = err[0];
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(forkError);
        for (int* end : {&input, &output, &errors, &status[0]}) {
            Close(*end);
        }
        exitStatus = 127;
        return;
    }
    // Our end of its standard input never blocks: Write waits for room
    // within PATIENCE.
    if (fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK) != 0) {
        ADD_FAILURE() << "fcntl(O_NONBLOCK) on the program's input: " << std::strerror(errno);
    }
    // The status pipe ends without a word when execve has run the program.
    StartFailure failure{};
    ssize_t count;
    do {
        count = read(status[0], &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    Close(status[0]);
    if (count == static_cast<ssize_t>(sizeof failure)) {
        ADD_FAILURE() << "cannot start " << words[0] << ": " << StepName(failure.step) << ": "
                      << std::strerror(failure.error);
    } else if (count != 0) {
        ADD_FAILURE() << "the status pipe of " << words[0] << " gave " << count << " bytes";
    }
    if (launch.inputClosed) {
        CloseInput();
    }
}

ChildProcess::~ChildProcess()
{
    if (exitStatus < 0 && pid > 0) {
        if (kill(pid, SIGKILL) != 0) {
            ADD_FAILURE() << "kill(" << pid << "): " << std::strerror(errno);
        }
        Reap(*this, true);
    }
    for (int* descriptor : {&input, &output, &errors}) {
        Close(*descriptor);
    }
}

void ChildProcess::Write(const std::string& bytes)
{
    // A program that has ended leaves the rest unwritten: the write fails
    // with EPIPE instead of raising SIGPIPE.
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    if (previous == SIG_ERR) {
        ADD_FAILURE() << "signal(SIGPIPE): " << std::strerror(errno);
        return;
    }
    const auto deadline = Clock::now() + PATIENCE;
    std::size_t done = 0;
    while (input >= 0 && done < bytes.size()) {
        const ssize_t count = write(input, bytes.data() + done, bytes.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            if (WaitForRoom(*this, deadline)) {
                continue;
            }
            ADD_FAILURE() << "the program stopped reading its standard input: " << done << " of " << bytes.size()
                          << " bytes written after " << PATIENCE.count() << " ms";
            break;
        }
        if (count < 0 && errno != EPIPE) {
            ADD_FAILURE() << "write to the program's input: " << std::strerror(errno);
        }
        break;
    }
    signal(SIGPIPE, previous);
}

void ChildProcess::CloseInput()
{
    Close(input);
}

bool ChildProcess::ReadOutputUntil(const std::string& text)
{
    return ReadUntil(*this, output, outputSoFar, text);
}

bool ChildProcess::ReadErrorsUntil(const std::string& text)
{
    return ReadUntil(*this, errors, errorsSoFar, text);
}

bool ChildProcess::StillRunningAfter(std::chrono::milliseconds time)
{
    const auto deadline = Clock::now() + time;
    while (Clock::now() < deadline) {
        if (Reap(*this, false)) {
            return false;
        }
        PumpOnce(*this, std::min(deadline, Clock::now() + 10ms));
    }
    return true;
}

bool ChildProcess::Finish()
{
    const auto deadline = Clock::now() + PATIENCE;
    while (output >= 0 || errors >= 0) {
        if (!PumpOnce(*this, deadline) && Clock::now() >= deadline) {
            return false;
        }
    }
    while (!Reap(*this, false)) {
        if (Clock::now() >= deadline) {
            return false;
        }
        usleep(1000);
    }
    return true;
}

Outcome OutcomeOf(ChildProcess& child)
{
    Outcome outcome;
    outcome.finished = child.Finish();
    outcome.output = child.outputSoFar;
    outcome.errors = child.errorsSoFar;
    outcome.exitStatus = child.exitStatus;
    outcome.bytesRead = child.bytesRead;
    return outcome;
}

Outcome RunToEnd(const Launch& launch, const std::string& input)
{
    ChildProcess child(launch);
    child.Write(input);
    child.CloseInput();
    return OutcomeOf(child);
}

bool Asleep(pid_t thread)
{
    // The thread's own stat, by way of task/, which names one thread of any
    // process; an emulator such as qemu-user fakes the process's own
    // /proc/self/stat, and leaves the files of its tasks as the kernel's.
    const std::string id = std::to_string(thread);
    std::ifstream file("/proc/" + id + "/task/" + id + "/stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && stat.compare(nameEnd, 3, ") S") == 0;
}

}  // namespace harness
