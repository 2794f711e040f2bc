// Frame steps whose faults no run of a program can show cheaply.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#ifndef _WIN32
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#ifndef _WIN32
#include "console_platform.h"
#include "harness/child_process.h"
#include "harness/descriptor_limit.h"
#endif
#include "socket_frame.h"

namespace {

// A payload longer than sendto's int length can say is refused whole: it is
// never sent cut to what the length would wrap to, and the run ends as a
// failed send does. The first length turns negative as an int; where size_t
// has 64 bits the second wraps to 5, a length sendto would take; where it
// has 32, the largest one is the case. The step ends the process, so each
// case runs in a child (forked, where the emulator of a cross build could
// not start the test program again), with its console on standard error
// for the check and standard input at its end for the closing pause.
TEST(SendDatagramDeathTest, RefusesAPayloadLongerThanSendtoCanTake)
{
    const char payload[8] = "payload";
    constexpr std::size_t wrapsToFive =
        sizeof(std::size_t) > 4 ? static_cast<std::size_t>(std::uint64_t{UINT_MAX} + 6) : SIZE_MAX;
    for (const std::size_t length : {std::size_t{INT_MAX} + 1, wrapsToFive}) {
        EXPECT_EXIT(
            {
                std::cout.rdbuf(std::cerr.rdbuf());
                std::cin.setstate(std::ios::eofbit);
                WSADATA startupRecord;
                OpenSenderSocket(startupRecord);
                SendDatagram(payload, length);
                std::cerr << "sent";
                std::exit(0);
            },
            ::testing::ExitedWithCode(1),
            "^sendto\\(\\) Failed!\r?\nExiting the program because the message could not be sent\r?\n")
            << length;
    }
}

#ifndef _WIN32
// Counted by the handler and read by the signalling thread: a lock-free
// atomic is safe in both.
std::atomic<int> signalsCaught = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// Standard input opened without blocking, with nothing to read yet, is
// waited for. A signal whose handler was installed without SA_RESTART, as a
// shell's job control may leave one, ends that wait's poll with EINTR, and
// the wait goes on: the line written after the signals is read whole. Once
// the read is seen asleep, a thread sends a signal every millisecond for a
// tenth of a second, then writes the line. A wait that gave up would end
// the run as a read error does, so the read runs in a child, with its
// console on standard error for the check.
TEST(LineInputDeathTest, WaitForInputGoesOnThroughAHandledSignal)
{
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0 || fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK) != 0) {
                std::exit(3);
            }
            struct sigaction handled = {};
            handled.sa_handler = [](int) { ++signalsCaught; };
            sigemptyset(&handled.sa_mask);
            handled.sa_flags = 0;
            sigaction(SIGUSR1, &handled, nullptr);
            StartConsole("frame_test");
            std::cout.rdbuf(std::cerr.rdbuf());
            const pthread_t reading = pthread_self();
            const pid_t readingThread = gettid();
            std::thread signalling([reading, readingThread, writeEnd = ends[1]] {
                using namespace std::chrono_literals;
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (!harness::Asleep(readingThread) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                for (int i = 0; i < 100; ++i) {
                    pthread_kill(reading, SIGUSR1);
                    std::this_thread::sleep_for(1ms);
                }
                static_cast<void>(write(writeEnd, "after the signals\n", 18));
            });
            const bool taken = ReadLine(100);
            signalling.join();
            std::cerr << inputLine << ", " << (signalsCaught > 0 ? "signals caught" : "no signal caught");
            std::exit(taken ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^after the signals, signals caught$");
}

// A wait for standard input whose poll fails for another reason than a
// signal gives up, so that the read fails as a read error does and the run
// does not wait for ever: here poll refuses to watch one descriptor where
// the process may have none (EINVAL).
TEST(LineInput, WaitForInputGivesUpWhenPollFails)
{
    bool waited;
    int reason;
    {
        const harness::SoftDescriptorLimit none(0);
        ASSERT_TRUE(none.lowered());
        waited = WaitedForInput(EAGAIN);
        reason = errno;
    }
    EXPECT_FALSE(waited);
    EXPECT_EQ(reason, EINVAL);
}
#endif

}  // namespace
