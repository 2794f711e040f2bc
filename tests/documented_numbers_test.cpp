// Every number that a document or a usage text gives for the programs'
// sizes, limits, port or address is one of the product's constants. The
// documents are read unbuilt, from the source tree: README.md, the manual
// page sources, the archives' READMEs and docs/; the usage texts are each
// program's answer to --help. A number that no constant gives fails, named
// by its file and line, so that a limit changed where it is defined fails
// here until every document follows.
//
// What counts as such a number (the documents write sizes with their unit,
// so that these forms find them all):
//   - a byte count: a number before "byte" or "bytes", "-byte" included, and
//     each number chained to it by "or", "and", "to" or a comma ("20 or 50
//     bytes", "1 and 99 bytes"); thousands may be separated by commas;
//   - a byte position in the record: a number after "byte" or "bytes" and
//     those chained to it ("bytes 20 to 23");
//   - a port: a number after "port";
//   - an address: any dotted quad.
// Other numbers (times, counts of tests or packages, versions, code pages,
// the age's limits, section numbers) are none of these, and are not read.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "customer_record.h"
#include "e2e.h"
#include "exchange_constants.h"
#include "show_text.h"
#include "source_folder.h"

namespace e2e {
namespace {

// The byte counts the constants give: each limit, and the first length past
// it, which documents name for what is refused or cut.
struct Known {
    std::uint64_t value;
    const char* what;
};

const std::vector<Known> BYTE_COUNTS = {
    {sizeof(CustomerRecord), "the record's size"},
    {sizeof(CustomerRecord) + 1, "one byte past the record"},
    {sizeof(CustomerRecord::name), "the name's field"},
    {sizeof(CustomerRecord::name) - 1, "the longest name"},
    {sizeof(CustomerRecord::address), "the address's field"},
    {sizeof(CustomerRecord::address) - 1, "the longest address"},
    {MESSAGE_BUFFER_SIZE - 1, "the longest text textcatch takes"},
    {MESSAGE_BUFFER_SIZE, "one byte past the longest text"},
    {LARGEST_DATAGRAM, "the largest datagram"},
    {LARGEST_DATAGRAM + 1, "one byte past the largest datagram"},
};

// The first and the last byte of each of the record's fields.
const std::vector<Known> BYTE_POSITIONS = {
    {offsetof(CustomerRecord, name), "the name's first byte"},
    {offsetof(CustomerRecord, name) + sizeof(CustomerRecord::name) - 1, "the name's last byte"},
    {offsetof(CustomerRecord, age), "the age's first byte"},
    {offsetof(CustomerRecord, age) + sizeof(CustomerRecord::age) - 1, "the age's last byte"},
    {offsetof(CustomerRecord, address), "the address's first byte"},
    {offsetof(CustomerRecord, address) + sizeof(CustomerRecord::address) - 1, "the address's last byte"},
    {offsetof(CustomerRecord, tail), "the tail's first byte"},
    {sizeof(CustomerRecord) - 1, "the record's last byte"},
};

// The one allowance: byte counts that are a document's own choice, not a
// limit of the programs, by the document that gives them.
struct Allowed {
    const char* document;
    std::uint64_t value;
    const char* why;
};
const std::vector<Allowed> ALLOWED = {
    {"docs/benchmark.md", 1, "the benchmark's shortest shown text"},
    {"docs/benchmark.md", 5, "the benchmark's short line"},
    {"docs/benchmark.md", 60000, "the benchmark's long line"},
};

enum class Kind { BYTE_COUNT, BYTE_POSITION, PORT, ADDRESS };

// A number as a document gives it, with the line it stands on.
struct Claim {
    Kind kind;
    std::string text;
    std::uint64_t value = 0;
    std::size_t line = 0;
};

struct Token {
    enum { NUMBER, WORD, MARK } type;
    std::string text;
    std::uint64_t value = 0;
    std::size_t line = 0;
};

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(std::string_view text, std::size_t at)
{
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

// The text as numbers, words and marks, and every dotted quad as an address.
// A number is decimal digits, in groups of three after commas or not, that
// stand alone: not part of a word (x86, 0x80), a decimal or a version (1.5,
// 2.116.3). Spaces, line breaks and Markdown's emphasis and code marks
// separate tokens and are dropped.
std::vector<Token> Tokens(std::string_view text, std::vector<Claim>& addresses)
{
    std::vector<Token> tokens;
    std::size_t line = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '`' || c == '*') {
            ++at;
        } else if (IsDigit(text, at) && (at == 0 || (!IsWordCharacter(text[at - 1]) && text[at - 1] != '.'))) {
            std::size_t end = at;
            while (IsDigit(text, end)) {
                ++end;
            }
            if (end < text.size() && text[end] == '.' && IsDigit(text, end + 1)) {
                // A decimal, a version or a dotted quad: skipped whole.
                while (end < text.size() && (IsDigit(text, end) || (text[end] == '.' && IsDigit(text, end + 1)))) {
                    ++end;
                }
                const std::string dotted(text.substr(at, end - at));
                if (std::count(dotted.begin(), dotted.end(), '.') == 3) {
                    addresses.push_back({Kind::ADDRESS, dotted, 0, line});
                }
                tokens.push_back({Token::MARK, dotted, 0, line});
                at = end;
                continue;
            }
            while (end < text.size() && text[end] == ',' && IsDigit(text, end + 1) && IsDigit(text, end + 2) &&
                   IsDigit(text, end + 3) && !IsDigit(text, end + 4)) {
                end += 4;
            }
            std::string digits;
            for (std::size_t i = at; i < end; ++i) {
                if (text[i] != ',') {
                    digits += text[i];
                }
            }
            if (end < text.size() && IsWordCharacter(text[end])) {
                while (end < text.size() && IsWordCharacter(text[end])) {
                    ++end;
                }
                tokens.push_back({Token::WORD, std::string(text.substr(at, end - at)), 0, line});
            } else {
                tokens.push_back({Token::NUMBER, std::string(text.substr(at, end - at)), std::stoull(digits), line});
            }
            at = end;
        } else if (IsWordCharacter(c)) {
            std::size_t end = at;
            while (end < text.size() && IsWordCharacter(text[end])) {
                ++end;
            }
            std::string word(text.substr(at, end - at));
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
            tokens.push_back({Token::WORD, word, 0, line});
            at = end;
        } else {
            tokens.push_back({Token::MARK, std::string(1, c), 0, line});
            ++at;
        }
    }
    return tokens;
}

bool IsConnector(const Token& token)
{
    return (token.type == Token::WORD && (token.text == "or" || token.text == "and" || token.text == "to")) ||
           (token.type == Token::MARK && token.text == ",");
}

// Every size, position, port and address that the text gives.
std::vector<Claim> ClaimsOf(std::string_view text)
{
    std::vector<Claim> claims;
    const std::vector<Token> tokens = Tokens(text, claims);
    const auto number = [&](std::size_t at) { return at < tokens.size() && tokens[at].type == Token::NUMBER; };
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        const Token& token = tokens[at];
        if (token.type != Token::WORD) {
            continue;
        }
        if (token.text == "byte" || token.text == "bytes") {
            std::size_t before = at;
            if (before > 0 && tokens[before - 1].type == Token::MARK && tokens[before - 1].text == "-") {
                --before;
            }
            if (before > 0 && number(before - 1)) {
                std::size_t first = before - 1;
                claims.push_back({Kind::BYTE_COUNT, tokens[first].text, tokens[first].value, tokens[first].line});
                while (first >= 2 && IsConnector(tokens[first - 1]) && number(first - 2)) {
                    first -= 2;
                    claims.push_back({Kind::BYTE_COUNT, tokens[first].text, tokens[first].value, tokens[first].line});
                }
            } else if (number(at + 1)) {
                std::size_t next = at + 1;
                claims.push_back({Kind::BYTE_POSITION, tokens[next].text, tokens[next].value, tokens[next].line});
                while (next + 2 < tokens.size() && IsConnector(tokens[next + 1]) && number(next + 2)) {
                    next += 2;
                    claims.push_back({Kind::BYTE_POSITION, tokens[next].text, tokens[next].value, tokens[next].line});
                }
            }
        } else if (token.text == "port" && number(at + 1)) {
            claims.push_back({Kind::PORT, tokens[at + 1].text, tokens[at + 1].value, tokens[at + 1].line});
        }
    }
    return claims;
}

bool Among(const std::vector<Known>& known, std::uint64_t value)
{
    return std::any_of(known.begin(), known.end(), [&](const Known& k) { return k.value == value; });
}

std::string Listed(const std::vector<Known>& known)
{
    std::string list;
    for (const Known& k : known) {
        list += (list.empty() ? "" : ", ") + std::to_string(k.value) + " (" + k.what + ")";
    }
    return list;
}

// Checks each claim of a text against the constants; where names the text
// ("README.md", "textdrop --help"). Counts the claims of each kind.
void CheckText(const std::string& where, std::string_view text, std::size_t (&found)[4])
{
    for (const Claim& claim : ClaimsOf(text)) {
        ++found[static_cast<int>(claim.kind)];
        const std::string place = where + ":" + std::to_string(claim.line) + ": ";
        switch (claim.kind) {
        case Kind::BYTE_COUNT:
            if (!Among(BYTE_COUNTS, claim.value) &&
                std::none_of(ALLOWED.begin(), ALLOWED.end(),
                             [&](const Allowed& a) { return where == a.document && a.value == claim.value; })) {
                ADD_FAILURE() << place << claim.text << " bytes: no constant gives it; the byte counts are "
                              << Listed(BYTE_COUNTS);
            }
            break;
        case Kind::BYTE_POSITION:
            if (!Among(BYTE_POSITIONS, claim.value)) {
                ADD_FAILURE() << place << "byte " << claim.text
                              << ": no field of the record begins or ends there; they are " << Listed(BYTE_POSITIONS);
            }
            break;
        case Kind::PORT:
            if (claim.value != MESSAGE_PORT) {
                ADD_FAILURE() << place << "port " << claim.text << ": the port is " << MESSAGE_PORT;
            }
            break;
        case Kind::ADDRESS:
            if (claim.text != DottedAddress()) {
                ADD_FAILURE() << place << claim.text << ": the address is " << DottedAddress();
            }
            break;
        }
    }
}

// The documents, by their paths from the top of the source tree.
std::vector<std::string> Documents()
{
    namespace fs = std::filesystem;
    const fs::path top(SOURCE_FOLDER);
    std::vector<std::string> documents = {"README.md"};
    const auto add = [&](const char* folder, auto matches) {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(top / folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && matches(name)) {
                found.push_back(std::string(folder) + "/" + name);
            }
        }
        std::sort(found.begin(), found.end());
        documents.insert(documents.end(), found.begin(), found.end());
    };
    add("man", [](const std::string& name) { return name.ends_with(".1") || name.ends_with(".roff"); });
    add("packaging", [](const std::string& name) { return name.starts_with("README."); });
    add("docs", [](const std::string& name) { return name.ends_with(".md"); });
    return documents;
}

const char* const PROGRAM_NAMES[] = {"textdrop", "textcatch", "carddrop", "cardcatch"};

TEST(DocumentedNumbers, AreTheProgramsConstants)
{
    std::size_t found[4] = {};
    const std::vector<std::string> documents = Documents();
    for (const std::string& document : documents) {
        std::ifstream file(std::filesystem::path(SOURCE_FOLDER) / document, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(file) << document << " could not be read";
        CheckText(document, text.str(), found);
    }
    for (const std::string name : PROGRAM_NAMES) {
        const Outcome help = harness::RunToEnd({.command = Program(name), .arguments = {"--help"}, .inputClosed = true}, "");
        ASSERT_TRUE(help.finished) << name;
        std::string text = help.output;
        std::erase(text, '\r');
        CheckText(name + " --help", text, found);
    }
    // The forms above still find what the documents give: the four manual
    // pages and the two archives' READMEs at least, and every kind of claim.
    EXPECT_GE(documents.size(), 1u + 4 + 2);
    EXPECT_GT(found[static_cast<int>(Kind::BYTE_COUNT)], 0u);
    EXPECT_GT(found[static_cast<int>(Kind::BYTE_POSITION)], 0u);
    EXPECT_GT(found[static_cast<int>(Kind::PORT)], 0u);
    EXPECT_GT(found[static_cast<int>(Kind::ADDRESS)], 0u);
}

}  // namespace
}  // namespace e2e
