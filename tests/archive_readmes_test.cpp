// The archives' READMEs show a run of the record pair as its two terminals
// show it, with the sample record typed in, and say what was typed. Those
// blocks are copies of what the programs print, so each is held against the
// model of the console texts, which the rest of the suite holds against the
// programs, and the entries named against the model's sample record: a
// changed prompt, message or field fails here until both READMEs follow.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

// Console text as a README shows it: each line indented by two spaces, with
// its tabs expanded to the terminal's stops of eight columns, and an empty
// line left empty.
std::string AsShownInReadme(std::string_view text)
{
    constexpr std::size_t TAB_STOP = 8;
    std::string shown;
    std::size_t column = 0;
    for (const char byte : text) {
        if (byte == '\n') {
            shown += '\n';
            column = 0;
            continue;
        }
        if (column == 0) {
            shown += "  ";
        }
        if (byte == '\t') {
            do {
                shown += ' ';
                ++column;
            } while (column % TAB_STOP != 0);
        } else {
            shown += byte;
            ++column;
        }
    }
    return shown;
}

std::string ReadmeOf(std::string_view name)
{
    std::string readme = SourceFile("packaging/" + std::string(name)).value_or("");
    std::erase(readme, '\r');
    return readme;
}

// The closing lines up to the pause: a README's block ends there.
const std::string SOCKET_CLOSED = CLOSING.substr(0, CLOSING.find('\n') + 1);

TEST(ArchiveReadmes, ShowTheRecordPairAsItsTerminalsShowIt)
{
    // carddrop's terminal below its banner: each prompt with the entry that
    // the terminal echoes as it is typed, then the send.
    const Record typed{};
    std::string sender = RECORD_PROMPTS_HEAD;
    for (const models::Field& field : FIELDS) {
        sender += std::string(field.prompt) + typed.*field.entry + "\n";
    }
    sender += "\nMessage sent\n" + SOCKET_CLOSED;
    // cardcatch's, from its waiting line.
    const std::string receiver = WAITING + Shown(typed) + SOCKET_CLOSED;
    // The entries in the order typed, as the sentence before the blocks
    // names them: "(Ann, 1 Main St and 42 typed)".
    std::string entries = "(";
    for (std::size_t i = 0; i < std::size(FIELDS); ++i) {
        entries += (i == 0 ? "" : i + 1 == std::size(FIELDS) ? " and " : ", ") + typed.*FIELDS[i].entry;
    }
    entries += " typed)";

    for (const char* name : {"README.linux", "README.windows"}) {
        SCOPED_TRACE(name);
        const std::string readme = ReadmeOf(name);
        ASSERT_FALSE(readme.empty()) << "packaging/" << name << " could not be read";
        EXPECT_TRUE(readme.find(AsShownInReadme(sender)) != std::string::npos)
            << "carddrop's terminal, as the README should show it:\n" << AsShownInReadme(sender);
        EXPECT_TRUE(readme.find(AsShownInReadme(receiver)) != std::string::npos)
            << "cardcatch's terminal, as the README should show it:\n" << AsShownInReadme(receiver);
        std::string flowed = readme;
        std::replace(flowed.begin(), flowed.end(), '\n', ' ');
        EXPECT_TRUE(flowed.find(entries) != std::string::npos)
            << "the entries typed, as the README should name them: " << entries;
    }
}

}  // namespace
}  // namespace e2e
