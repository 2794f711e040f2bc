// --help and --version as the first argument: the one run of a program that
// only answers, with no banner, no closing lines or pause, no socket and no
// read of standard input. Any other arguments are ignored.
#include <string>
#include <vector>

#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include "dropcatch_version.h"
#include "e2e.h"

namespace e2e {
namespace {

// Each program's whole answer to --help, its limits written from the model.
const struct {
    std::string name;
    std::string usage;
} PROGRAMS[] = {
    {"textdrop",
     "Usage: textdrop [--help | --version]\n"
     "Reads one line from standard input and sends its bytes, without the line\n"
     "feed, as one datagram to textcatch.\n"
     "It uses UDP port " + std::to_string(MESSAGE_PORT) + " on 127.0.0.1.\n"
     "It shows a banner and a prompt, reads the line, sends it and says so. A\n"
     "line longer than one datagram carries is not sent. Then it waits for a key:\n"
     "a line that holds a character other than white space.\n"
     "Exit status: 0 when the line was sent; 1 when standard input could not be\n"
     "read, the sockets library did not start, the socket could not be created,\n"
     "the line could not be sent, or standard output could not be written.\n"
     "Any other argument is ignored.\n"},
    {"textcatch",
     "Usage: textcatch [--help | --version]\n"
     "Waits for one datagram from textdrop, or any sender on this computer, and\n"
     "shows it as text.\n"
     "It uses UDP port " + std::to_string(MESSAGE_PORT) + " on 127.0.0.1.\n"
     "It shows a banner and a waiting line, then the text of the first datagram\n"
     "to arrive; on a terminal tab passes, but any other control shows as ^X,\n"
     "DEL as ^? and a C1 control as M-^X. Then it waits for a key: a line that\n"
     "holds a character other than white space.\n"
     "Exit status: 0 when a text was received and shown; 1 when the sockets\n"
     "library did not start, the socket could not be created, the port could not\n"
     "be bound, the receive failed (a datagram longer than " + std::to_string(layout::LONGEST_TEXT) +
         " bytes included),\n"
         "or standard output could not be written.\n"
         "Any other argument is ignored.\n"},
    {"carddrop",
     "Usage: carddrop [--help | --version]\n"
     "Reads a customer's name, address and age from standard input and sends\n"
     "them as one customer record to cardcatch.\n"
     "It uses UDP port " + std::to_string(MESSAGE_PORT) + " on 127.0.0.1.\n"
     "It shows a banner and a prompt for each entry; a name or an address too\n"
     "long for its field is cut, and an age beyond a 32-bit integer held at its\n"
     "limit, each with a note. Then it sends the record and says so, and waits\n"
     "for a key: a line that holds a character other than white space.\n"
     "Exit status: 0 when the record was sent; 1 when standard input could not\n"
     "be read, an entry was longer than one datagram carries, the sockets library\n"
     "did not start, the socket could not be created, the record could not be\n"
     "sent, or standard output could not be written.\n"
     "Any other argument is ignored.\n"},
    {"cardcatch",
     "Usage: cardcatch [--help | --version]\n"
     "Waits for one customer record from carddrop, or any sender on this\n"
     "computer, and shows its name, address and age.\n"
     "It uses UDP port " + std::to_string(MESSAGE_PORT) + " on 127.0.0.1.\n"
     "It shows a banner and a waiting line, then the three fields of the first\n"
     "datagram to arrive; on a terminal tab passes, but any other control in them\n"
     "shows as ^X, DEL as ^? and a C1 control as M-^X. Then it waits for a key: a\n"
     "line that holds a character other than white space.\n"
     "Exit status: 0 when a record was received and shown; 1 when the sockets\n"
     "library did not start, the socket could not be created, the port could not\n"
     "be bound, the receive failed (a datagram longer than a " + std::to_string(layout::RECORD_SIZE) +
         "-byte record\n"
         "included), or standard output could not be written.\n"
         "Any other argument is ignored.\n"},
};

std::string VersionOf(const std::string& name)
{
    return name + " (dropcatch) " + DROPCATCH_VERSION + "\nLicence: MIT\n";
}

const char* const OPTIONS[] = {"--help", "--version"};

using Options = MessagePortTest;

// Each program answers each option, with standard input closed and the
// message port held by the test: the whole answer alone, status 0, and no
// datagram. Words after the option change nothing, another option
// included. The build whose sockets library never starts answers the same,
// and its stand-in, which writes a line whenever the library is released,
// writes none: the sockets library was never called.
TEST_F(Options, AnswerAloneWithStatusZero)
{
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    ASSERT_TRUE(messagePortSocket.valid());
    const std::vector<std::vector<std::string>> argumentLists = {
        {"--help"}, {"--help", "extra"}, {"--help", "--version"},
        {"--version"}, {"--version", "extra"}, {"--version", "--help"}};
    for (const auto& [name, usage] : PROGRAMS) {
        for (const std::string& build : {name, name + "_nostart"}) {
            const Command& program = Program(build);
            if (program.empty()) {
                continue;
            }
            for (const std::vector<std::string>& arguments : argumentLists) {
                SCOPED_TRACE(build + " " + ::testing::PrintToString(arguments));
                const Outcome answer =
                    harness::RunToEnd({.command = program, .arguments = arguments, .inputClosed = true}, "");
                ASSERT_TRUE(answer.finished);
                EXPECT_EQ(answer.output, AsConsoleWrites(arguments[0] == "--help" ? usage : VersionOf(name)));
                EXPECT_EQ(answer.errors, "");
                EXPECT_EQ(answer.exitStatus, 0);
            }
        }
    }
    EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), std::nullopt);
}

// With standard input a pipe that stays open, the answer ends the run at
// once, before anything is typed, and a line typed beforehand is left in the
// pipe, unread: no read of standard input comes before or after the answer.
TEST(OptionAnswers, LeaveOpenInputUnread)
{
    for (const auto& program : PROGRAMS) {
        for (const std::string option : OPTIONS) {
            for (const std::string typed : {"", "x\n"}) {
                SCOPED_TRACE(program.name + " " + option + ", typed " + ::testing::PrintToString(typed));
                harness::ChildProcess child(
                    {.command = Program(program.name), .arguments = {option}, .inputAhead = typed});
                ASSERT_TRUE(child.Finish()) << "no end with standard input open";
                EXPECT_EQ(child.outputSoFar,
                          AsConsoleWrites(option == "--help" ? program.usage : VersionOf(program.name)));
                EXPECT_EQ(child.exitStatus, 0);
                int unread = -1;
                ASSERT_EQ(ioctl(child.input, FIONREAD, &unread), 0);
                EXPECT_EQ(unread, static_cast<int>(typed.size()));
            }
        }
    }
}

// An answer that cannot be written fails as every output does: one line on
// standard error, status 1.
TEST(OptionAnswers, ThatCannotBeWrittenFail)
{
    for (const auto& program : PROGRAMS) {
        const std::string& name = program.name;
        for (const char* option : OPTIONS) {
            SCOPED_TRACE(name + " " + option);
            const Outcome closed =
                harness::RunToEnd({.command = Program(name), .arguments = {option}, .outputClosed = true}, "");
            ASSERT_TRUE(closed.finished);
            EXPECT_EQ(closed.errors, AsConsoleWrites(name + ": cannot write to standard output: Bad file descriptor\n"));
            EXPECT_EQ(closed.exitStatus, 1);
            const Outcome full =
                harness::RunToEnd({.command = Program(name), .arguments = {option}, .outputPath = "/dev/full"}, "");
            ASSERT_TRUE(full.finished);
            EXPECT_EQ(full.errors, AsConsoleWrites(name + ": cannot write to standard output: No space left on device\n"));
            EXPECT_EQ(full.exitStatus, 1);
        }
    }
}

struct IgnoredCase {
    const char* name;
    Command program;
    bool receiver = false;
    std::string input = "";
    std::string datagram;  // what crosses the port either way
};

class OtherArguments : public MessagePortTest, public ::testing::WithParamInterface<IgnoredCase> {};

// Arguments that are not an option, and an option after any other first
// argument, change nothing: the run writes the same bytes, sends or shows
// the same datagram and ends with the same status as with no arguments.
TEST_P(OtherArguments, AreIgnored)
{
    const IgnoredCase& c = GetParam();
    const Outcome plain = RunEitherSide({.command = c.program}, c.receiver, c.input, c.datagram);
    ASSERT_TRUE(plain.finished);
    ASSERT_EQ(plain.exitStatus, 0);
    const std::vector<std::vector<std::string>> argumentLists = {
        {"extra", "--help"}, {"-h", "--version"}, {"--helpx"}, {"--HELP"}, {""}};
    for (const std::vector<std::string>& arguments : argumentLists) {
        SCOPED_TRACE("arguments: " + ::testing::PrintToString(arguments));
        const Outcome run =
            RunEitherSide({.command = c.program, .arguments = arguments}, c.receiver, c.input, c.datagram);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.output, plain.output);
        EXPECT_EQ(run.errors, plain.errors);
        EXPECT_EQ(run.exitStatus, plain.exitStatus);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OtherArguments,
    ::testing::Values(IgnoredCase{.name = "Textdrop", .program = Program("textdrop"), .input = "hello\n",
                                  .datagram = "hello"},
                      IgnoredCase{.name = "Textcatch", .program = Program("textcatch"), .receiver = true,
                                  .datagram = "hello"},
                      IgnoredCase{.name = "Carddrop", .program = Program("carddrop"), .input = Input(Record{}),
                                  .datagram = Image(Record{})},
                      IgnoredCase{.name = "Cardcatch", .program = Program("cardcatch"), .receiver = true,
                                  .datagram = Image(Record{})}),
    CaseName);

}  // namespace
}  // namespace e2e
