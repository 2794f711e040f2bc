// The message port is written once, in the product's constants
// (frame/exchange_constants.h): no other file of the source tree gives it,
// outside the documents, which the numbers test holds against the constant.
// The scripts, which run before anything is built, read it from that
// header's line.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e.h"
#include "exchange_constants.h"
#include "source_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Lowered(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// A way of writing the port: its text, built from MESSAGE_PORT, in lower
// case, and the characters that may not stand right before or after it for
// it to count.
struct PortForm {
    const char* name;
    std::string text;
    bool (*joins)(char);
};

std::string Formatted(const char* format, unsigned first, unsigned second)
{
    char text[32];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

// The port as a decimal word (":N" and "htons(N)" among its uses), as four
// hex digits in either byte order and either case (behind "0x", or as
// /proc/net/udp writes it), and as its two bytes escaped in a string, in
// either order.
std::vector<PortForm> PortForms()
{
    const unsigned high = MESSAGE_PORT >> 8, low = MESSAGE_PORT & 0xff;
    return {
        {"decimal", std::to_string(MESSAGE_PORT), IsWordCharacter},
        {"hex", Formatted("%02x%02x", high, low), IsHexDigit},
        {"hex, bytes reversed", Formatted("%02x%02x", low, high), IsHexDigit},
        {"escaped bytes", Formatted("\\x%02x\\x%02x", high, low), nullptr},
        {"escaped bytes, reversed", Formatted("\\x%02x\\x%02x", low, high), nullptr},
    };
}

// The forms of the port that a line gives, by their names.
std::vector<std::string> PortFormsIn(const std::string& line)
{
    static const std::vector<PortForm> forms = PortForms();
    const std::string lowered = Lowered(line);
    std::vector<std::string> found;
    for (const PortForm& form : forms) {
        for (std::size_t at = lowered.find(form.text); at != std::string::npos;
             at = lowered.find(form.text, at + 1)) {
            const std::size_t end = at + form.text.size();
            const bool joined = form.joins != nullptr && ((at > 0 && form.joins(lowered[at - 1])) ||
                                                          (end < lowered.size() && form.joins(lowered[end])));
            if (!joined) {
                found.push_back(form.name);
                break;
            }
        }
    }
    return found;
}

TEST(PortForms, AreFoundWhereverALineGivesThePort)
{
    const std::string port = std::to_string(MESSAGE_PORT);
    const std::string hex = Formatted("%02X%02X", MESSAGE_PORT >> 8, MESSAGE_PORT & 0xff);
    const std::string reversed = Formatted("%02x%02x", MESSAGE_PORT & 0xff, MESSAGE_PORT >> 8);
    const struct {
        std::string line;
        std::vector<std::string> found;
    } cases[] = {
        {"message_port=" + port, {"decimal"}},
        {"socat -u STDIN UDP-SENDTO:127.0.0.1:" + port, {"decimal"}},
        {"where.sin_port = htons(" + port + ");", {"decimal"}},
        {port, {"decimal"}},
        {"\": 0100007F:" + hex + " \"", {"hex"}},
        {"static_assert(ReversedBytes(std::uint16_t{0x" + Lowered(hex) + "}) == 0x" + reversed + ");",
         {"hex", "hex, bytes reversed"}},
        {Formatted("memcmp(&port, \"\\x%02x\\x%02X\", 2)", MESSAGE_PORT >> 8, MESSAGE_PORT & 0xff), {"escaped bytes"}},
        {Formatted("\"\\x%02x\\x%02x\"", MESSAGE_PORT & 0xff, MESSAGE_PORT >> 8), {"escaped bytes, reversed"}},
        // Inside a longer number or word the digits are another value.
        {"1" + port + " " + port + "0 v" + port + " " + port + "_x", {}},
        {"0x1" + hex + " " + hex + "a", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortFormsIn(c.line), c.found) << c.line;
    }
}

// The files of the source tree that nothing builds or ignores, by their
// paths from its top: those outside the builds' and the artifacts' folders
// and git's own.
std::vector<std::string> SourceTreeFiles()
{
    const fs::path top(SOURCE_FOLDER);
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator entry(top), end; entry != end; ++entry) {
        const std::string path = fs::relative(entry->path(), top).generic_string();
        if (entry.depth() == 0 && (path == "build" || path == "dist" || path == ".git")) {
            entry.disable_recursion_pending();
        } else if (entry->is_regular_file()) {
            files.push_back(path);
        }
    }
    return files;
}

// The documents say the port for their readers, and the numbers test holds
// them against MESSAGE_PORT: README.md, man/, packaging/ and docs/.
bool IsDocument(const std::string& path)
{
    return path == "README.md" || path.starts_with("man/") || path.starts_with("packaging/") ||
           path.starts_with("docs/");
}

TEST(PortCopies, NoFileOutsideTheDocumentsGivesThePort)
{
    const std::string definition = "inline constexpr std::uint16_t MESSAGE_PORT = " + std::to_string(MESSAGE_PORT) + ";";
    std::size_t scanned = 0, definitions = 0;
    for (const std::string& path : SourceTreeFiles()) {
        if (IsDocument(path)) {
            continue;
        }
        const std::optional<std::string> bytes = SourceFile(path);
        ASSERT_TRUE(bytes) << path << " could not be read";
        ++scanned;
        std::istringstream lines(*bytes);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (path == "frame/exchange_constants.h" && line == definition) {
                ++definitions;
                continue;
            }
            for (const std::string& form : PortFormsIn(line)) {
                ADD_FAILURE() << path << ":" << number << ": gives the port (" << form
                              << "): take it from MESSAGE_PORT: " << line;
            }
        }
    }
    // The scan has read the tree: the definition it leaves alone, once, among
    // the programs' sources and the tests' own.
    EXPECT_EQ(definitions, 1u) << "frame/exchange_constants.h defines MESSAGE_PORT as: " << definition;
    EXPECT_GT(scanned, 50u);
}

// A folder in the tests' temporary folder, removed with all it holds.
struct TemporaryTree {
    fs::path path = fs::path(::testing::TempDir()) / ("message-port-" + std::to_string(getpid()));
    TemporaryTree() { fs::create_directories(path); }
    ~TemporaryTree() { fs::remove_all(path); }
};

// What bash says when it sources a copy of scripts/message-port.sh and then
// prints the port and its hex form; "went on" when the sourcing went on.
Outcome SourcedPortOf(const fs::path& script)
{
    return harness::RunToEnd(
        {.command = {"/bin/bash", "-c", R"(. "$0" && printf '%s %s went on' "$message_port" "$message_port_hex")",
                     script.string()}},
        "");
}

TEST(MessagePortScript, ReadsThePortFromTheConstants)
{
    const Outcome sourced = SourcedPortOf(fs::path(SOURCE_FOLDER) / "scripts/message-port.sh");
    ASSERT_TRUE(sourced.finished);
    EXPECT_EQ(sourced.errors, "");
    EXPECT_EQ(sourced.output,
              std::to_string(MESSAGE_PORT) + " " + Formatted("%02X%02X", MESSAGE_PORT >> 8, MESSAGE_PORT & 0xff) +
                  " went on");
    EXPECT_EQ(sourced.exitStatus, 0);
}

// Without the header's line the script that sources it ends at once, with
// status 1, naming the header: a header that defines the port in another
// way, and none at all.
TEST(MessagePortScript, EndsTheSourcingScriptWhenTheHeaderLacksTheLine)
{
    const std::optional<std::string> script = SourceFile("scripts/message-port.sh");
    ASSERT_TRUE(script);
    const std::string otherLine = "inline constexpr int MESSAGE_PORT = " + std::to_string(MESSAGE_PORT) + ";\n";
    for (const std::optional<std::string>& header : {std::optional<std::string>(otherLine), std::optional<std::string>()}) {
        TemporaryTree tree;
        fs::create_directories(tree.path / "scripts");
        fs::create_directories(tree.path / "frame");
        std::ofstream(tree.path / "scripts/message-port.sh") << *script;
        if (header) {
            std::ofstream(tree.path / "frame/exchange_constants.h") << *header;
        }
        const Outcome sourced = SourcedPortOf(tree.path / "scripts/message-port.sh");
        const std::string what = header ? "a header with another line" : "no header";
        ASSERT_TRUE(sourced.finished) << what;
        EXPECT_EQ(sourced.output, "") << what;
        EXPECT_NE(sourced.errors.find("exchange_constants.h has no line"), std::string::npos) << what << ": "
                                                                                               << sourced.errors;
        EXPECT_EQ(sourced.exitStatus, 1) << what;
    }
}

}  // namespace
}  // namespace e2e
