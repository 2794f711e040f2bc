// The other side of an exchange, played by the test over real UDP on the
// loopback network, through the host's own sockets.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "descriptor.h"
#include "exchange_constants.h"

namespace harness {

// A UDP socket bound to 127.0.0.1 on the message port, as a receiver would hold it;
// not valid when the port is taken.
Descriptor HoldMessagePort();

// The next datagram on a bound socket, whole whatever its length, or nothing
// when none arrives within the wait.
std::optional<std::string> NextDatagram(const Descriptor& boundSocket, std::chrono::milliseconds wait);

// Makes each blocking receive on the socket give up once the wait has passed
// with no datagram, still blocking in the system's receive until then, so
// that a datagram that never comes fails a test within its own bound.
void BoundReceives(int boundSocket, std::chrono::milliseconds wait);

// Sends bytes as one datagram to the message port of the given IPv4 address.
void SendToMessagePort(const std::string& bytes, const char* address = "127.0.0.1");

// Whether some socket on this computer is bound to the message port.
bool MessagePortInUse();

// What holds the message port, for a test that finds it taken: the name and pid
// of each process with such a socket, as far as /proc shows them.
std::string MessagePortHolders();

// Waits until a socket is bound to the message port; false when none is in time.
bool WaitForMessagePort();

}  // namespace harness
