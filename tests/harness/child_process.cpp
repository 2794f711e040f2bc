#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

void MakePipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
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
    } else if (count == 0 || errno != EINTR) {
        close(descriptor);
        descriptor = -1;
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
    if (poll(wanted, 2, MillisecondsLeft(deadline)) <= 0) {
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

int StatusOf(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch)
{
    std::vector<std::string> words;
    std::istringstream command(launch.program);
    for (std::string word; command >> word;) {
        words.push_back(word);
    }
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int in[2], out[2], err[2];
    MakePipe(in);
    MakePipe(out);
    MakePipe(err);
    pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (launch.inputClosed) {
            close(STDIN_FILENO);
        } else if (launch.inputPath != nullptr) {
            const int file = open(launch.inputPath, launch.inputFlags);
            if (file < 0 || dup2(file, STDIN_FILENO) < 0) {
                _exit(126);
            }
        } else {
            if (launch.inputNonBlocking && fcntl(in[0], F_SETFL, O_NONBLOCK) != 0) {
                _exit(126);
            }
            dup2(in[0], STDIN_FILENO);
        }
        if (launch.outputClosed) {
            close(STDOUT_FILENO);
        } else if (launch.outputPath != nullptr) {
            const int file = open(launch.outputPath, O_WRONLY);
            if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                _exit(126);
            }
        } else {
            dup2(out[1], STDOUT_FILENO);
        }
        if (launch.errorsClosed) {
            close(STDERR_FILENO);
        } else {
            dup2(err[1], STDERR_FILENO);
        }
        if (launch.descriptorLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(launch.descriptorLimit), static_cast<rlim_t>(launch.descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input = in[1];
    output = out[0];
    errors = err[0];
    if (launch.inputClosed) {
        CloseInput();
    }
}

ChildProcess::~ChildProcess()
{
    if (exitStatus < 0 && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    for (int descriptor : {input, output, errors}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
}

void ChildProcess::Write(const std::string& bytes)
{
    // A program that has ended or stopped reading leaves the rest unwritten.
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (input >= 0 && done < bytes.size()) {
        const ssize_t count = write(input, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    signal(SIGPIPE, previous);
}

void ChildProcess::CloseInput()
{
    if (input >= 0) {
        close(input);
        input = -1;
    }
}

bool ChildProcess::ReadOutputUntil(const std::string& text)
{
    const auto deadline = Clock::now() + PATIENCE;
    while (outputSoFar.find(text) == std::string::npos) {
        if (!PumpOnce(*this, deadline) && (output < 0 || Clock::now() >= deadline)) {
            return false;
        }
    }
    return true;
}

bool ChildProcess::StillRunningAfter(std::chrono::milliseconds time)
{
    const auto deadline = Clock::now() + time;
    while (Clock::now() < deadline) {
        int waitStatus;
        if (waitpid(pid, &waitStatus, WNOHANG) == pid) {
            exitStatus = StatusOf(waitStatus);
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
    while (exitStatus < 0) {
        int waitStatus;
        const pid_t reaped = waitpid(pid, &waitStatus, WNOHANG);
        if (reaped == pid) {
            exitStatus = StatusOf(waitStatus);
        } else if (Clock::now() >= deadline) {
            return false;
        } else {
            usleep(1000);
        }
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
    return outcome;
}

Outcome RunToEnd(const Launch& launch, const std::string& input)
{
    ChildProcess child(launch);
    child.Write(input);
    child.CloseInput();
    return OutcomeOf(child);
}

}  // namespace harness
