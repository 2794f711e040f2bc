// Frame steps whose faults no run of a program can show cheaply.
#include <climits>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "socket_frame.h"

namespace {

// A payload longer than sendto's int length can say is refused whole: it is
// never sent cut to what the length would wrap to.
TEST(SendDatagram, RefusesAPayloadLongerThanSendtoCanTake)
{
    WSADATA startupRecord;
    ASSERT_TRUE(StartSockets(startupRecord));
    ASSERT_TRUE(CreateSocket(SENDER_SIDE));
    SetDestination();

    std::ostringstream shown;
    std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
    const char payload[8] = "payload";
    const bool sent = SendDatagram(payload, std::size_t{UINT_MAX} + 1 + 5);
    std::cout.rdbuf(console);

    EXPECT_FALSE(sent);
    EXPECT_EQ(shown.str(), "sendto() Failed!\n");
    closesocket(activeSocket);
    WSACleanup();
}

}  // namespace
