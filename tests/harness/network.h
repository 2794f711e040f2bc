// The network on which the tests of one test process speak UDP. Before any
// test runs, the process enters a network namespace of its own, with a
// loopback interface of its own, wherever the system allows it: no other
// program's socket on the message port is then seen by the tests, nor theirs by it, and
// every process a test starts inherits that network. Wine creates the
// sockets of its programs in its server process, so tests of Windows
// programs join the one namespace in which the suite run started that
// server. Where neither can be had, the tests use the host's loopback.
#pragma once

#include <string>

namespace harness {

enum class Network {
    OwnNamespace,     // a namespace of this test process alone
    SharedNamespace,  // the namespace of the suite run's Wine server
    Host,             // the host's loopback, shared with every other program
};

// Where the tests of this process speak UDP; settled before the first test.
Network TestNetwork();

// Called by the tests' main: enters the network as the class comment says,
// and returns what the tests must be told, empty when nothing.
std::string EnterTestNetwork(const std::string& sharedNamespace, bool namespaceRequired);

}  // namespace harness
