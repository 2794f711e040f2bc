// Frame steps whose faults no run of a program can show cheaply.
#include <climits>
#include <cstdint>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "socket_frame.h"

namespace {

// A payload longer than sendto's int length can say is refused whole: it is
// never sent cut to what the length would wrap to. The first length turns
// negative as an int; where size_t has 64 bits the second wraps to 5, a
// length sendto would take; where it has 32, the largest one is the case.
TEST(SendDatagram, RefusesAPayloadLongerThanSendtoCanTake)
{
    WSADATA startupRecord;
    ASSERT_TRUE(StartSockets(startupRecord));
    ASSERT_TRUE(CreateSocket(SENDER_SIDE));
    SetDestination();

    const char payload[8] = "payload";
    constexpr std::size_t wrapsToFive =
        sizeof(std::size_t) > 4 ? static_cast<std::size_t>(std::uint64_t{UINT_MAX} + 6) : SIZE_MAX;
    for (const std::size_t length : {std::size_t{INT_MAX} + 1, wrapsToFive}) {
        std::ostringstream shown;
        std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
        const bool sent = SendDatagram(payload, length);
        std::cout.rdbuf(console);

        EXPECT_FALSE(sent) << length;
        EXPECT_EQ(shown.str(), "sendto() Failed!\n") << length;
    }
    closesocket(activeSocket);
    WSACleanup();
}

}  // namespace
