// What the end-to-end tests share: the programs' commands, the console texts
// they must print, and the runs of a sender or receiver against a peer.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness/child_process.h"
#include "harness/network.h"
#include "harness/tested_programs.h"
#include "harness/udp_peer.h"
#include "models.h"

namespace e2e {

using harness::Command;
using harness::Launch;
using harness::Outcome;
using models::Cleared;
using models::FieldOf;
using models::FIELDS;
using models::Image;
using models::Input;
using models::Prompts;
using models::Record;
using models::Shown;
namespace layout = models::layout;

// How the tested programs' console ends a line. Windows' text mode writes
// CR LF for every line feed a program writes, the line feed inside a
// received text included; other systems write the line feed alone.
// Reading, the same text mode takes CR LF as one line feed, and a Ctrl-Z
// byte (26) as the end of standard input.
#ifdef TESTED_ON_WINDOWS
inline constexpr std::string_view LINE_BREAK = "\r\n";
inline constexpr bool CONTROL_Z_ENDS_INPUT = true;
#else
inline constexpr std::string_view LINE_BREAK = "\n";
inline constexpr bool CONTROL_Z_ENDS_INPUT = false;
#endif

// The command that runs a tested program: "textdrop", ..., or a test build
// whose sockets library never starts, "textdrop_nostart", ..., which is
// empty where the build has none.
inline const Command& Program(std::string_view name)
{
    return harness::TestedProgram(name);
}

// How long a test waits for a datagram that a sender which has ended should
// have delivered; a datagram that never comes costs a test this much.
inline constexpr std::chrono::milliseconds DELIVERY = std::chrono::milliseconds(500);

// A console text written here with line feeds, as the tested platform's
// console writes it: each line feed becomes LINE_BREAK.
std::string AsConsoleWrites(const std::string& text);

// The bytes of a file of the source tree, by its path from the top
// ("packaging/README.linux"), read unbuilt; none where it cannot be read.
std::optional<std::string> SourceFile(const std::string& path);

// A parameter case is a plain aggregate whose first member is its name,
// struct LineCase { const char* name; ... }, with defaults for what most
// rows leave out; a row names what it sets: LineCase{.name = "Plain", ...}.
// A table made from the constants makes its names too, as std::string.
// The name ends the test's name (see CaseName) and is what GoogleTest shows
// for the case when a test of it fails, in place of a dump of its bytes.
template <typename Case>
concept NamedCase =
    std::same_as<decltype(Case::name), const char*> || std::same_as<decltype(Case::name), std::string>;

// GoogleTest finds this PrintTo by argument-dependent lookup and takes it
// before its own, which is not constrained. That lookup searches only the
// namespace a case type is declared in: namespace e2e, or a test file's
// anonymous namespace inside it, which the using-declaration below makes
// hold this PrintTo too.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

namespace {
using e2e::PrintTo;
}  // namespace

// The name generator of INSTANTIATE_TEST_SUITE_P for every case type: each
// instance is named by its case's name. An object, as the macro takes it.
inline constexpr auto CaseName = [](const auto& info) { return std::string(info.param.name); };

inline const std::string SENDER_BANNER =
    "Local Inter-Process Communication (sender side)\n"
    "This program waits for the user to type a message, and\n"
    "then sends it to port " + std::to_string(MESSAGE_PORT) + " on the local computer.\n"
    "------------------------------------------------------\n";

inline const std::string RECEIVER_BANNER =
    "Local Inter-Process Communication (receiver side)\n"
    "This program waits for a message to arrive on port " + std::to_string(MESSAGE_PORT) + " (decimal).\n"
    "The message is displayed and then the process exits when a key is pressed.\n"
    "--------------------------------------------------------------------------\n";

inline const std::string WAITING = "Waiting for message ...   ";
inline const std::string TEXT_PROMPT = "Type a  message to send ...   ";
inline const std::string RECORD_PROMPTS_HEAD = "Type a  message to send\n\n";
// carddrop's first prompt, after which a read of standard input that fails
// ends the run.
inline const std::string FIRST_PROMPT(FIELDS[0].prompt);
inline const std::string CLOSING = "Socket closed\n\n(press a key to continue)\n";

inline const std::string START_FAILED =
    "Error at WSAStartup()\n"
    "Exiting the program because the Windows socket mechanism could not be initialised\n";
inline const std::string NO_SOCKET_REASON = "Exiting the program because a socket could not be created\n";
inline const std::string BIND_FAILED =
    "bind() Failed!\n"
    "Exiting the program because binding to the requested port was not allowed (port may be in use)\n";
inline const std::string SEND_FAILED =
    "sendto() Failed!\n"
    "Exiting the program because the message could not be sent\n";
inline const std::string NO_INPUT_REASON = "Exiting the program because standard input could not be read\n";

inline const std::string ENTRY_TOO_LONG_REASON =
    "Exiting the program because an entry was longer than " + std::to_string(layout::LARGEST_DATAGRAM) + " bytes\n";

// What the stand-ins of the sockets library write when a program releases a
// library that never started: the failing start-up of the test builds, and
// on Windows the stand-in ws2_32.dll.
inline const std::string CLEANUP_MARK = "stand-in: WSACleanup\n";

// A sender's run with the test holding the message port: its outcome and every
// datagram that reached the port.
struct SenderRun {
    Outcome outcome;
    std::vector<std::string> datagrams;
};

SenderRun RunSender(const Launch& launch, const std::string& input);

// A receiver's run: started with "x\n" waiting on its input for the closing
// pause, sent one datagram once it holds the port.
Outcome RunReceiver(const Launch& launch, const std::string& datagram);

// The run of either side: a receiver is sent the datagram; a sender is given
// the input and must send exactly the datagram, or nothing when there is none.
Outcome RunEitherSide(const Launch& launch, bool receiver, const std::string& input,
                      const std::optional<std::string>& datagram);

// A receiver's case: the datagram it is sent, what it must show after the
// waiting line (up to the closing lines) and the status it must end with,
// 0 unless the case says otherwise.
struct ReceiverCase {
    const char* name;
    std::string datagram;
    std::string shown;
    int exitStatus = 0;
};

// Runs the receiver on the case's datagram and checks its whole console
// output, that it writes nothing to standard error, and its status.
void ExpectReceiverRun(const Command& program, const ReceiverCase& c);

// Tests that use the message port run each in a network of its own, or else hold
// one CTest resource lock, so they never run at the same time; on the
// host's network this checks that no other program holds the port, and
// names it if it does.
class MessagePortTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace e2e
