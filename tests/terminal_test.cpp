// One whole exchange of each pair in terminals, as a person at two consoles
// sees it: tmux runs each program in a pane of its own, the test types into
// them and reads the screens back, with the console's echo and tab stops.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"
#include "harness/temporary_file.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// A word as the shell reads it back unchanged: in single quotes, each
// single quote in it written as '\''.
std::string ShellWord(const std::string& word)
{
    std::string quoted = "'";
    for (const char byte : word) {
        quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    }
    return quoted + "'";
}

class Terminals : public MessagePortTest {
protected:
    const std::string server = "dropcatch-test-" + std::to_string(getpid());
    // The tmux server's socket, removed once the server has ended: tmux
    // leaves the file behind.
    const harness::TemporaryFile serverSocket{server + ".tmux"};
    // Where the shell of each session writes the exit status of its
    // program, by session; removed, as the socket is, after TearDown.
    std::map<std::string, harness::TemporaryFile> statusFiles;

    harness::Outcome Tmux(std::vector<std::string> arguments)
    {
        // -u: the terminals take UTF-8 whatever the locale of the test run.
        arguments.insert(arguments.begin(), {"-u", "-S", serverSocket.path(), "-f", "/dev/null"});
        return harness::RunToEnd({.command = harness::TmuxCommand(), .arguments = arguments}, "");
    }

    void SetUp() override
    {
        MessagePortTest::SetUp();
        if (harness::TmuxCommand().empty() || Tmux({"-V"}).exitStatus != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    void TearDown() override
    {
        if (!harness::TmuxCommand().empty()) {
            Tmux({"kill-server"});
        }
    }

    // Where the shell of a session writes the exit status of its program.
    const std::string& StatusFile(const std::string& session)
    {
        return statusFiles.try_emplace(session, server + "-" + session).first->second.path();
    }

    // The shell command of a session that runs the program and records its
    // exit status when it ends. tmux hands a session's command to the shell,
    // so every word of it is quoted for the shell. The program runs in a
    // UTF-8 locale, as the terminal is: Wine writes what a Windows console
    // shows in the locale's character set.
    std::string SessionCommand(const std::string& session, const Command& program, const std::string& outputFile)
    {
        std::remove(StatusFile(session).c_str());
        std::string line = "LC_ALL=C.UTF-8 ";
        for (const std::string& word : program) {
            line += ShellWord(word) + " ";
        }
        if (!outputFile.empty()) {
            line += "> " + ShellWord(outputFile) + " ";
        }
        return line + "; echo $? > " + ShellWord(StatusFile(session));
    }

    // Starts a program in a session of its own, 120 columns wide, with its
    // standard output on the terminal or into a file.
    void StartOne(const std::string& session, const Command& program, const std::string& outputFile = "")
    {
        ASSERT_EQ(Tmux({"new-session", "-d", "-s", session, "-x", "120", "-y", "24",
                        SessionCommand(session, program, outputFile)})
                      .exitStatus,
                  0);
    }

    // Starts the receiver and the sender in sessions of their own.
    void Start(const Command& receiver, const Command& sender)
    {
        StartOne("receiver", receiver);
        StartOne("sender", sender);
    }

    // The screen of a session, without the empty lines below its text.
    std::string Screen(const std::string& session)
    {
        std::string screen = Tmux({"capture-pane", "-p", "-t", session}).output;
        while (screen.ends_with("\n\n")) {
            screen.pop_back();
        }
        return screen;
    }

    // Waits until the session's screen ends with text.
    bool ScreenEndsWith(const std::string& session, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
        while (!Screen(session).ends_with(text)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    void Type(const std::string& session, const std::string& keys)
    {
        Tmux({"send-keys", "-t", session, "-l", keys});
        Tmux({"send-keys", "-t", session, "Enter"});
    }

    // Ends the closing pause with a key and returns the program's exit status.
    std::string PressKeyAndWait(const std::string& session)
    {
        Type(session, "x");
        const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
        std::string status;
        while (!std::getline(std::ifstream(StatusFile(session)), status) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return status;
    }
};

const std::string CLOSING_SCREEN = "Socket closed\n\n(press a key to continue)\n";

TEST_F(Terminals, TextPairExchangeAsAPersonSeesIt)
{
    Start(Program("textcatch"), Program("textdrop"));
    ASSERT_TRUE(ScreenEndsWith("receiver", "Waiting for message ...\n"));
    ASSERT_TRUE(harness::WaitForMessagePort());
    ASSERT_TRUE(ScreenEndsWith("sender", "Type a  message to send ...\n"));

    Type("sender", "Hello from the other console");
    ASSERT_TRUE(ScreenEndsWith("receiver", CLOSING_SCREEN));
    ASSERT_TRUE(ScreenEndsWith("sender", CLOSING_SCREEN));

    EXPECT_EQ(Screen("receiver"),
              RECEIVER_BANNER + "Waiting for message ...   Message received:   Hello from the other console\n" + CLOSING_SCREEN);
    EXPECT_EQ(Screen("sender"), SENDER_BANNER + "Type a  message to send ...   Hello from the other console\n" +
                                    "Message sent\n" + CLOSING_SCREEN);
    EXPECT_EQ(PressKeyAndWait("receiver"), "0");
    EXPECT_EQ(PressKeyAndWait("sender"), "0");
}

TEST_F(Terminals, RecordPairExchangeAsAPersonSeesIt)
{
    Start(Program("cardcatch"), Program("carddrop"));
    ASSERT_TRUE(ScreenEndsWith("receiver", "Waiting for message ...\n"));
    ASSERT_TRUE(harness::WaitForMessagePort());
    // Each entry typed once its prompt shows, which the screen ends without
    // the prompt's tabs.
    const Record entries;
    for (const models::Field& field : FIELDS) {
        const std::string_view prompt = field.prompt.substr(0, field.prompt.find_last_not_of('\t') + 1);
        ASSERT_TRUE(ScreenEndsWith("sender", std::string(prompt) + "\n")) << field.key;
        Type("sender", entries.*field.entry);
    }
    ASSERT_TRUE(ScreenEndsWith("receiver", CLOSING_SCREEN));
    ASSERT_TRUE(ScreenEndsWith("sender", CLOSING_SCREEN));

    // The tabs put every value in the 25th column.
    const std::string fields = models::ScreenLines(entries);
    EXPECT_EQ(Screen("receiver"), RECEIVER_BANNER + "Waiting for message ...   Message received\n\n" + fields + "\n" +
                                      CLOSING_SCREEN);
    EXPECT_EQ(Screen("sender"), SENDER_BANNER + RECORD_PROMPTS_HEAD + fields + "\nMessage sent\n" + CLOSING_SCREEN);
    EXPECT_EQ(PressKeyAndWait("receiver"), "0");
    EXPECT_EQ(PressKeyAndWait("sender"), "0");
}

// Any local program can send the datagram a receiver shows. On a terminal
// its control bytes show as text, so that it can neither overwrite what is
// shown nor clear, retitle or recolour the screen, nor write lines that
// look like the program's own; a character of the terminal's character set
// shows as itself.
TEST_F(Terminals, ControlBytesOfAReceivedTextShowEscaped)
{
#ifdef TESTED_ON_WINDOWS
    // The console of Wine, as of Windows, has a code page other than UTF-8
    // (Wine takes 437 from a UTF-8 locale): its bytes from 0x80 up are
    // letters, turned into what the locale of the terminal shows; here
    // 0x81 is u with diaeresis and 0x82 e with acute accent.
    const std::string datagram = "hi\nSocket closed M\x81ller caf\x82 \x1b[31mred\r\x7f end";
    const std::string shown = "hi^JSocket closed M\xc3\xbcller caf\xc3\xa9 ^[[31mred^M^? end";
#else
    // A C1 control written in UTF-8 (U+009B) is still a control: its lead
    // byte passes and is dropped by the terminal, the other shows escaped.
    const std::string datagram =
        "hi\nSocket closed good\rEVIL\x1b]0;t\x07 \x1b[31mred caf\xc3\xa9 \x9b\x7f \xc2\x9b end";
    const std::string shown = "hi^JSocket closed good^MEVIL^[]0;t^G ^[[31mred caf\xc3\xa9 M-^[^? M-^[ end";
#endif
    // Every text field of the record holds a clear screen, a carriage
    // return and a cursor move, each shown as text.
    models::Record sent{.age = "7"}, seen{.age = "7"};
    for (const models::Field& field : models::FIELDS) {
        if (!field.number) {
            sent.*field.entry = "a\x1b[2Jb\ry\x1b[H";
            seen.*field.entry = "a^[[2Jb^My^[[H";
        }
    }
    const struct {
        Command program;
        std::string datagram, screen;
    } receivers[] = {
        {.program = Program("textcatch"), .datagram = datagram,
         .screen = "Waiting for message ...   Message received:   " + shown + "\n"},
        {.program = Program("cardcatch"), .datagram = Image(sent),
         .screen = "Waiting for message ...   Message received\n\n" + models::ScreenLines(seen) + "\n"},
    };
    // A session that keeps the tmux server up between the receivers: a
    // server whose last session has closed ends, and would refuse the next.
    ASSERT_EQ(Tmux({"new-session", "-d", "-s", "hold", "cat"}).exitStatus, 0);
    for (const auto& receiver : receivers) {
        SCOPED_TRACE(receiver.program.back());
        // A session of its own, as the last one may not have closed yet.
        const std::string session = "receiver-" + std::to_string(&receiver - receivers);
        StartOne(session, receiver.program);
        ASSERT_TRUE(ScreenEndsWith(session, "Waiting for message ...\n"));
        ASSERT_TRUE(harness::WaitForMessagePort());
        harness::SendToMessagePort(receiver.datagram);
        ASSERT_TRUE(ScreenEndsWith(session, CLOSING_SCREEN));
        EXPECT_EQ(Screen(session), RECEIVER_BANNER + receiver.screen + CLOSING_SCREEN);
        EXPECT_EQ(PressKeyAndWait(session), "0");
    }
}

// Whether received text is escaped follows standard output alone: into a
// file, with standard input still the terminal, every byte passes as it came.
TEST_F(Terminals, ReceivedTextIntoAFileFromATerminalSessionIsUnchanged)
{
    const harness::TemporaryFile file(server + "-output");
    StartOne("receiver", Program("textcatch"), file.path());
    ASSERT_TRUE(harness::WaitForMessagePort());
    const std::string datagram = "hi\nSocket closed\r\x1b[2J\x7f\x9b end";
    harness::SendToMessagePort(datagram);
    const std::string expected =
        AsConsoleWrites(RECEIVER_BANNER + WAITING + "Message received:   " + datagram + "\n" + CLOSING);
    const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
    std::string written;
    while (written != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        std::ifstream output(file.path(), std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(written, expected);
#ifndef TESTED_ON_WINDOWS
    // Under Wine a program whose standard output is not the terminal reads
    // no key typed there: its closing pause ends with the session.
    EXPECT_EQ(PressKeyAndWait("receiver"), "0");
#endif
}

}  // namespace
}  // namespace e2e
