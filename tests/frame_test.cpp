// Frame steps whose faults no run of a program can show cheaply.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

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

}  // namespace
