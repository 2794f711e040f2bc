// One whole exchange of each pair in terminals, as a person at two consoles
// sees it: tmux runs each program in a pane of its own, the test types into
// them and reads the screens back, with the console's echo and tab stops.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"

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

    harness::Outcome Tmux(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"-L", server, "-f", "/dev/null"});
        return harness::RunToEnd({.command = {"tmux"}, .arguments = arguments}, "");
    }

    void SetUp() override
    {
        MessagePortTest::SetUp();
        if (Tmux({"-V"}).exitStatus != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }

    void TearDown() override
    {
        Tmux({"kill-server"});
        std::remove(StatusFile("receiver").c_str());
        std::remove(StatusFile("sender").c_str());
    }

    // Where the shell of a session writes the exit status of its program.
    std::string StatusFile(const std::string& session) { return ::testing::TempDir() + server + "-" + session; }

    // Starts the receiver and the sender in sessions of their own, 100
    // columns wide, each recording its program's exit status when it ends.
    // tmux hands a session's command to the shell, so every word of it is
    // quoted for the shell.
    void Start(const Command& receiver, const Command& sender)
    {
        auto command = [this](const std::string& session, const Command& program) {
            std::remove(StatusFile(session).c_str());
            std::string line;
            for (const std::string& word : program) {
                line += ShellWord(word) + " ";
            }
            return line + "; echo $? > " + ShellWord(StatusFile(session));
        };
        ASSERT_EQ(Tmux({"new-session", "-d", "-s", "receiver", "-x", "100", "-y", "24", command("receiver", receiver),
                        ";", "new-session", "-d", "-s", "sender", "-x", "100", "-y", "24", command("sender", sender)})
                      .exitStatus,
                  0);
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
    ASSERT_TRUE(ScreenEndsWith("sender", "Customer name:\n"));
    Type("sender", "Ann");
    ASSERT_TRUE(ScreenEndsWith("sender", "Customer address:\n"));
    Type("sender", "1 Main St");
    ASSERT_TRUE(ScreenEndsWith("sender", "Customer age:\n"));
    Type("sender", "42");
    ASSERT_TRUE(ScreenEndsWith("receiver", CLOSING_SCREEN));
    ASSERT_TRUE(ScreenEndsWith("sender", CLOSING_SCREEN));

    // The tabs put every value in the 25th column.
    const std::string fields =
        "Customer name:          Ann\n"
        "Customer address:       1 Main St\n"
        "Customer age:           42\n";
    EXPECT_EQ(Screen("receiver"), RECEIVER_BANNER + "Waiting for message ...   Message received\n\n" + fields + "\n" +
                                      CLOSING_SCREEN);
    EXPECT_EQ(Screen("sender"),
              SENDER_BANNER + "Type a  message to send\n\n" + fields + "\nMessage sent\n" + CLOSING_SCREEN);
    EXPECT_EQ(PressKeyAndWait("receiver"), "0");
    EXPECT_EQ(PressKeyAndWait("sender"), "0");
}

}  // namespace
}  // namespace e2e
