// Runs one of the programs as a real process with pipes on its standard
// streams, the way a shell or a script would.
#pragma once

#include <chrono>
#include <string>
#include <vector>
#include <sys/types.h>

namespace harness {

// How long any one wait of a test may last before it counts as a hang; a
// launcher such as valgrind slows every program down many times.
#ifdef TESTED_PROGRAMS_RUN_SLOWLY
inline constexpr std::chrono::milliseconds PATIENCE = std::chrono::seconds(60);
#else
inline constexpr std::chrono::milliseconds PATIENCE = std::chrono::seconds(10);
#endif

// A command as the argument vector it is started with: the program's path,
// behind the words of a launcher such as valgrind when the build has one.
// No word is ever split or read by a shell.
using Command = std::vector<std::string>;

// How to start a program; written with designated initialisers, naming only
// what differs from a plain start.
struct Launch {
    Command command;
    std::vector<std::string> arguments = {};  // after the command's own words
    // Variables, as NAME=value, set in the program's environment over the
    // test process's own; a launcher may still set its own over them.
    std::vector<std::string> environment = {};
    bool inputClosed = false;   // start with no standard input at all
    bool outputClosed = false;  // start with no standard output at all
    bool errorsClosed = false;  // start with no standard error at all
    int descriptorLimit = 0;    // RLIMIT_NOFILE for the child, 0 to keep ours
    // Start it in a network namespace of its own whose loopback interface
    // has never been up, where every send fails ("network unreachable").
    // Only where the test process has a namespace of its own to do it in.
    bool unreachableNetwork = false;
    // Standard input from a file opened with these flags instead of a pipe,
    // or the pipe opened without blocking.
    const char* inputPath = nullptr;
    int inputFlags = 0;
    bool inputNonBlocking = false;
    const char* outputPath = nullptr;  // standard output into a file instead of a pipe
    // Bytes already waiting in the standard input pipe when the program
    // starts, at most PIPE_BUF of them, so that a program that ends at once
    // still finds them there.
    std::string inputAhead = {};
};

// A started program. Killed and reaped on destruction if it is still running,
// and killed (SIGKILL) when the test process ends, however it ends.
// When it cannot be started (fork fails, or the command cannot be run), the
// test fails with the reason and the object stands for a program that ended
// at once with status 127.
struct ChildProcess {
    pid_t pid = -1;
    int input = -1;    // our end of its standard input
    int output = -1;   // our end of its standard output
    int errors = -1;   // our end of its standard error
    std::string outputSoFar;
    std::string errorsSoFar;
    int exitStatus = -1;  // once ended: its status, or 128 + the signal that ended it
    // Once ended: the bytes it read, from every file and a launcher's own
    // reads among them (rchar of /proc/PID/io, taken before it was reaped),
    // or -1 where the system does not count them.
    long long bytesRead = -1;

    explicit ChildProcess(const Launch& launch);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Writes bytes to its standard input; a program that has ended leaves
    // the rest unwritten. One that stops reading fails the test once
    // PATIENCE has passed since the call, saying how much was written. Its
    // output and errors are read meanwhile, so that a program held up by a
    // full pipe of its own output is not taken for one that stopped reading.
    void Write(const std::string& bytes);
    void CloseInput();

    // Reads its output, or its errors, until they hold text; false when
    // PATIENCE runs out or that stream ends first.
    bool ReadOutputUntil(const std::string& text);
    bool ReadErrorsUntil(const std::string& text);

    // True when the process is still running after the given time.
    bool StillRunningAfter(std::chrono::milliseconds time);

    // Reads its standard output and standard error until both pipes end,
    // then reaps the process once it has ended, all within one PATIENCE from
    // the call. Its standard input is left as it is: a program that waits
    // for more input is not ended here. False when PATIENCE runs out first;
    // the program, still running or not yet reaped, is then killed and
    // reaped when the object is destroyed.
    bool Finish();
};

// The outcome of a program run to its end.
struct Outcome {
    std::string output;
    std::string errors;
    int exitStatus = -1;
    bool finished = false;
    long long bytesRead = -1;  // as ChildProcess counts them
};

// Waits for a started program to end, as ChildProcess::Finish does.
Outcome OutcomeOf(ChildProcess& child);

// Starts the program, writes input to it, closes its input and waits.
Outcome RunToEnd(const Launch& launch, const std::string& input);

// Whether a thread, of this process or another, is asleep in a way that a
// signal ends: state S in its stat, which follows the command name in
// parentheses. A process's first thread has the process's id. A thread that
// waits for input in the system is asleep; one that spins, reading again and
// again, polling without a wait or yielding the processor, is running or
// waiting for a processor (R), however busy the machine is.
bool Asleep(pid_t thread);

}  // namespace harness
