// The other side of an exchange, played by the test over real UDP on the
// loopback network, through the host's own sockets.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "descriptor.h"

namespace harness {

inline constexpr int MESSAGE_PORT = 8007;

// A UDP socket bound to 127.0.0.1 port 8007, as a receiver would hold it;
// not valid when the port is taken.
Descriptor HoldMessagePort();

// The next datagram on a bound socket, whole whatever its length, or nothing
// when none arrives within the wait.
std::optional<std::string> NextDatagram(const Descriptor& boundSocket, std::chrono::milliseconds wait);

// Sends bytes as one datagram to port 8007 of the given IPv4 address.
void SendToMessagePort(const std::string& bytes, const char* address = "127.0.0.1");

// Whether some socket on this computer is bound to UDP port 8007.
bool MessagePortInUse();

// What holds UDP port 8007, for a test that finds it taken: the name and pid
// of each process with such a socket, as far as /proc shows them.
std::string MessagePortHolders();

// Waits until a socket is bound to port 8007; false when none is in time.
bool WaitForMessagePort();

}  // namespace harness
