// --help and --version as the first argument: the one run of a program that
// only answers, with no banner, no closing lines or pause, no socket and no
// read of standard input. Any other arguments are ignored.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dropcatch_version.h"
#include "e2e.h"

namespace e2e {
namespace {

const char* const PROGRAM_NAMES[] = {"textdrop", "textcatch", "carddrop", "cardcatch"};

using Options = MessagePortTest;

// Each program answers each option, with standard input closed and the
// message port held by the test: the answer alone, status 0, and no
// datagram. The build whose sockets library never starts answers the same,
// and its stand-in, which writes a line whenever the library is released,
// writes none: the sockets library was never called.
TEST_F(Options, AnswerAloneWithStatusZero)
{
    const harness::Descriptor messagePortSocket = harness::HoldMessagePort();
    ASSERT_TRUE(messagePortSocket.valid());
    for (const std::string name : PROGRAM_NAMES) {
        for (const std::string& build : {name, name + "_nostart"}) {
            const Command& program = Program(build);
            if (program.empty()) {
                continue;
            }
            SCOPED_TRACE(build);
            const Outcome version =
                harness::RunToEnd({.command = program, .arguments = {"--version"}, .inputClosed = true}, "");
            ASSERT_TRUE(version.finished);
            EXPECT_EQ(version.output, AsConsoleWrites(name + " (dropcatch) " + DROPCATCH_VERSION + "\nLicence: MIT\n"));
            EXPECT_EQ(version.errors, "");
            EXPECT_EQ(version.exitStatus, 0);

            const Outcome help = harness::RunToEnd({.command = program, .arguments = {"--help"}, .inputClosed = true}, "");
            ASSERT_TRUE(help.finished);
            EXPECT_TRUE(help.output.starts_with(AsConsoleWrites("Usage: " + name + " [--help | --version]\n")))
                << help.output;
            EXPECT_NE(help.output.find(AsConsoleWrites("\nIt uses UDP port 8007 on 127.0.0.1.\n")), std::string::npos)
                << help.output;
            EXPECT_NE(help.output.find("Exit status: 0 when"), std::string::npos) << help.output;
            EXPECT_TRUE(help.output.ends_with(AsConsoleWrites("\nAny other argument is ignored.\n"))) << help.output;
            EXPECT_EQ(help.errors, "");
            EXPECT_EQ(help.exitStatus, 0);
        }
    }
    EXPECT_EQ(harness::NextDatagram(messagePortSocket, DELIVERY), std::nullopt);
}

// An answer that cannot be written fails as every output does: one line on
// standard error, status 1.
TEST(OptionAnswers, ThatCannotBeWrittenFail)
{
    for (const std::string name : PROGRAM_NAMES) {
        for (const char* option : {"--help", "--version"}) {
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
