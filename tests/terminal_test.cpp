// One whole exchange of each pair in terminals, as a person at two consoles
// sees it: tmux runs each program in a pane of its own, the test types into
// them and reads the screens back, with the console's echo and tab stops.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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
using namespace std::string_literals;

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
    // The tmux server, a program that the test starts as any other (-D: not
    // a daemon), so that it ends with the test process however that ends;
    // its end hangs up the terminals of its sessions, which ends their
    // programs. No client starts a server of its own (-N), which would not.
    std::optional<harness::ChildProcess> tmuxServer;

    harness::Outcome Tmux(std::vector<std::string> arguments)
    {
        // -u: the terminals take UTF-8 whatever the locale of the test run.
        arguments.insert(arguments.begin(), {"-u", "-N", "-S", serverSocket.path(), "-f", "/dev/null"});
        return harness::RunToEnd({.command = harness::TmuxCommand(), .arguments = arguments}, "");
    }

    void SetUp() override
    {
        MessagePortTest::SetUp();
        if (harness::TmuxCommand().empty() || Tmux({"-V"}).exitStatus != 0) {
            GTEST_SKIP() << "tmux is not installed";
        }
        tmuxServer.emplace(harness::Launch{
            .command = harness::TmuxCommand(), .arguments = {"-D", "-S", serverSocket.path(), "-f", "/dev/null"}});
        const auto deadline = std::chrono::steady_clock::now() + harness::PATIENCE;
        while (Tmux({"start-server"}).exitStatus != 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                FAIL() << "the tmux server took no client on " << serverSocket.path() << " within "
                       << harness::PATIENCE.count() << " ms";
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    void TearDown() override
    {
        if (tmuxServer) {
            Tmux({"kill-server"});
            EXPECT_TRUE(tmuxServer->Finish()) << "the tmux server still runs after kill-server";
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
    // the prompt's closing tabs or spaces.
    const Record entries;
    for (const models::Field& field : FIELDS) {
        const std::string_view prompt = field.prompt.substr(0, field.prompt.find_last_not_of("\t ") + 1);
        ASSERT_TRUE(ScreenEndsWith("sender", std::string(prompt) + "\n")) << field.key;
        Type("sender", entries.*field.entry);
    }
    ASSERT_TRUE(ScreenEndsWith("receiver", CLOSING_SCREEN));
    ASSERT_TRUE(ScreenEndsWith("sender", CLOSING_SCREEN));

    // Each field's line as the model's prompt or label and value, tabs
    // expanded: the customer prompts' tabs put every value in the 25th column.
    EXPECT_EQ(Screen("receiver"), RECEIVER_BANNER + "Waiting for message ...   Message received\n\n" +
                                      models::ScreenLines(entries, &models::Field::label) + "\n" + CLOSING_SCREEN);
    EXPECT_EQ(Screen("sender"), SENDER_BANNER + RECORD_PROMPTS_HEAD + models::ScreenLines(entries, &models::Field::prompt) +
                                    "\nMessage sent\n" + CLOSING_SCREEN);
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
    // (Wine takes 437 from a UTF-8 locale), which decides what a byte shows:
    // in 437 every byte from 0x80 up is a letter or a drawing character,
    // turned into what the locale of the terminal shows; here 0x81 is u with
    // diaeresis and 0x82 e with acute accent. Other code pages are
    // CodePageConsoles' below.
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
         .screen = "Waiting for message ...   Message received\n\n" + models::ScreenLines(seen, &models::Field::label) + "\n"},
    };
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

#ifdef TESTED_ON_WINDOWS
// textcatch in a Windows console of each code page, as cmd starts it after
// chcp, under script, which keeps the console's raw bytes: what a terminal
// is written, before any terminal could drop or act on a byte. Wine writes
// the console to the terminal in the locale's UTF-8, with cursor moves and
// line ends of its own.
class CodePageConsoles : public MessagePortTest {
protected:
    void SetUp() override
    {
        MessagePortTest::SetUp();
        if (harness::RunToEnd({.command = {"/bin/sh", "-c", "command -v script"}}, "").exitStatus != 0) {
            GTEST_SKIP() << "script is not installed";
        }
    }

    // A console as cmd sets it up for textcatch: the code page that chcp
    // sets for input and output; a code page that a launcher then sets for
    // output alone, or 0 (harness::OutputCodePageLauncher); and the
    // redirections after the program (">NUL", "2>NUL"), or none.
    struct Console {
        int codePage;
        int outputCodePage = 0;
        std::string redirect = "";
    };

    // script running textcatch through cmd in the console, 250 columns
    // wide, so that no shown text wraps. The terminal starts raw and without
    // echo, as the console sets it only once it reads: so a key typed before
    // that reaches it as typed, Enter as a carriage return, and shows once.
    static Launch InConsole(const Console& console)
    {
        Command wine = Program("textcatch");
        std::vector<std::string> program = {WindowsPath(wine.back())};
        if (console.outputCodePage != 0) {
            program.insert(program.begin(),
                           {WindowsPath(harness::OutputCodePageLauncher()), std::to_string(console.outputCodePage)});
        }
        wine.back() = "cmd";
        wine.insert(wine.end(), {"/c", "chcp", std::to_string(console.codePage), ">nul", "&"});
        wine.insert(wine.end(), program.begin(), program.end());
        if (!console.redirect.empty()) {
            wine.push_back(console.redirect);
        }
        std::string line = "export LC_ALL=C.UTF-8; stty raw -echo cols 250 rows 50; exec";
        for (const std::string& word : wine) {
            line += " " + ShellWord(word);
        }
        return {.command = {"/bin/sh", "-c", "exec script -q -e -c \"$0\" /dev/null", line}};
    }

    // A file of this machine as Wine's Z: drive names it.
    static std::string WindowsPath(const std::string& path)
    {
        std::string windows = "Z:" + path;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }

    // Whether raw console output holds a control other than Wine's own: an
    // escape that begins no cursor sequence (ESC [, digits, ; or ?, and a
    // letter), a C0 control other than carriage return and line feed, DEL,
    // or a C1 control, U+0080 to U+009F in UTF-8 or a raw byte outside a
    // character.
    static bool HoldsForeignControl(const std::string& raw)
    {
        for (std::size_t at = 0; at < raw.size(); ++at) {
            const auto byte = static_cast<unsigned char>(raw[at]);
            if (byte == 0x1b) {
                const std::size_t end = raw.find_first_not_of("0123456789;?", at + 2);
                if (raw.compare(at, 2, "\x1b[") != 0 || end == std::string::npos || !std::isalpha(static_cast<unsigned char>(raw[end]))) {
                    return true;
                }
                at = end;
            } else if ((byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f)) {
                return true;
            } else if (byte >= 0xc0) {
                // A character of two to four bytes, skipped whole: C2 80 to
                // C2 9F are the C1 controls.
                if (byte == 0xc2 && at + 1 < raw.size() && static_cast<unsigned char>(raw[at + 1]) <= 0x9f) {
                    return true;
                }
                at += byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
            }
        }
        return false;
    }

    // The text that raw console output shows: its cursor moves forward
    // (ESC [ n C) as the blanks they pass, its other sequences and its
    // carriage returns left out.
    static std::string Rendered(const std::string& raw)
    {
        std::string shown;
        for (std::size_t at = 0; at < raw.size(); ++at) {
            if (raw.compare(at, 2, "\x1b[") == 0) {
                const std::size_t end = raw.find_first_not_of("0123456789;?", at + 2);
                if (end == std::string::npos) {
                    break;
                }
                if (raw[end] == 'C') {
                    shown.append(std::stoul("0" + raw.substr(at + 2, end - at - 2)), ' ');
                }
                at = end;
            } else if (raw[at] != '\r') {
                shown += raw[at];
            }
        }
        return shown;
    }

    // textcatch in the console is sent the datagram and shows it as shown, after
    // the label, with no control of its own; a key typed at the closing pause
    // ends the run with 0.
    static void ExpectShownInConsole(const Console& console, const std::string& datagram, const std::string& shown)
    {
        harness::ChildProcess run(InConsole(console));
        ASSERT_TRUE(harness::WaitForMessagePort());
        harness::SendToMessagePort(datagram);
        ASSERT_TRUE(run.ReadOutputUntil("(press a key to continue)")) << ::testing::PrintToString(run.outputSoFar);
        run.Write("x\r");
        run.CloseInput();
        ASSERT_TRUE(run.Finish()) << ::testing::PrintToString(run.outputSoFar);
        EXPECT_FALSE(HoldsForeignControl(run.outputSoFar)) << ::testing::PrintToString(run.outputSoFar);
        EXPECT_EQ(Rendered(run.outputSoFar),
                  RECEIVER_BANNER + WAITING + "Message received:   " + shown + "\n" + CLOSING + "x\n");
        EXPECT_EQ(run.exitStatus, 0);
    }
};

// The caret form of a byte from 0x80 to 0x9F.
std::string C1Form(int byte)
{
    return "M-^"s + static_cast<char>(byte - 0x80 + 0x40);
}

// Every byte of 0x80 to 0x9F in each code page: a letter shows as itself,
// a byte that the code page maps to a C1 control, or to nothing, shows
// escaped; in 932, each a lead byte before a blank, then pairs, the second
// byte of two of them in 0x80 to 0x9F, and a lead byte before ESC.
TEST_F(CodePageConsoles, EveryByteFrom0x80To0x9FShowsAsALetterOrEscaped)
{
    std::string upper, lonely, escapedUpper, escapedLonely;
    for (int byte = 0x80; byte <= 0x9f; ++byte) {
        upper += static_cast<char>(byte);
        lonely += static_cast<char>(byte) + " "s;
        escapedUpper += C1Form(byte);
        escapedLonely += C1Form(byte) + " ";
    }
    const struct {
        int codePage;
        std::string datagram, shown;
    } cases[] = {
        {437, upper, "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"},
        {1250, upper, "€M-^A‚M-^C„…†‡M-^H‰Š‹ŚŤŽŹM-^P‘’“”•–—M-^X™š›śťžź"},
        {1252, upper + " caf\xe9", "€M-^A‚ƒ„…†‡ˆ‰Š‹ŒM-^MŽM-^OM-^P‘’“”•–—˜™š›œM-^]žŸ café"},
        {28591, upper + " caf\xe9", escapedUpper + " café"},
        {932, lonely + "\x82\xa0\x81\x80\x82\x9f \x81\x1b[2J", escapedLonely + "あ÷ぁ M-^A^[[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.codePage));
        ExpectShownInConsole({.codePage = c.codePage}, c.datagram, c.shown);
    }
}

// What the console shows follows its output code page, wherever standard
// error goes: at 65001 the UTF-8 rule, whose C1 control U+009B shows its
// second byte escaped; an output code page apart from the input's, here
// 1252's letters over 437's; standard error into NUL; and 950's pairs that
// decode to private use, each byte escaped.
TEST_F(CodePageConsoles, TextShowsByTheConsolesOutputCodePage)
{
    const struct {
        const char* name;
        Console console;
        std::string datagram, shown;
    } cases[] = {
        {.name = "UTF-8", .console = {.codePage = 65001}, .datagram = "\xc2\x9b caf\xc3\xa9",
         .shown = "\xef\xbf\xbdM-^[ caf\xc3\xa9"},
        {.name = "an output code page apart from the input's", .console = {.codePage = 437, .outputCodePage = 1252},
         .datagram = "\x80\x81\x93x\x94", .shown = "€M-^A“x”"},
        {.name = "standard error into NUL", .console = {.codePage = 1252, .redirect = "2>NUL"},
         .datagram = "\x81 caf\xe9", .shown = "M-^A café"},
        {.name = "private-use pairs of 950", .console = {.codePage = 950}, .datagram = "\xc6\xa1\xc6\xa2",
         .shown = "M-FM-!M-FM-\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectShownInConsole(c.console, c.datagram, c.shown);
    }
}

// Into the NUL device, which Windows' C runtime takes for a terminal too,
// the text is written and the run ends with 0; the console shows only the
// key typed at the closing pause.
TEST_F(CodePageConsoles, OutputToTheNulDeviceEndsWithZero)
{
    harness::ChildProcess console(InConsole({.codePage = 1252, .redirect = ">NUL"}));
    ASSERT_TRUE(harness::WaitForMessagePort());
    harness::SendToMessagePort("A\x9b" "31mRED \x81 caf\xe9");
    console.Write("x\r");
    console.CloseInput();
    ASSERT_TRUE(console.Finish()) << ::testing::PrintToString(console.outputSoFar);
    EXPECT_EQ(Rendered(console.outputSoFar), "x\n");
    EXPECT_EQ(console.exitStatus, 0);
}
#endif

}  // namespace
}  // namespace e2e
