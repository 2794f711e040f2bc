// The documents held to the model: every number that a document or a usage
// text gives for the programs' sizes and limits is one that the model gives
// (models::layout and each field of models::FIELDS), its port and address
// the product's, and every list of the record's fields names each field of
// the model. RecordImage.TheTestsLayoutIsTheProgramsOwn holds the model to
// the product. The documents are read unbuilt, from the source tree:
// README.md, the manual page sources, the archives' READMEs, the package's
// description and docs/; the usage texts are each program's answer to
// --help. The changelog is not read: each of its entries is true of its own
// release. A number that the model does not give, or a list that leaves a
// field out, fails, named by its file and line, so that a limit or a field
// changed in the model fails here until every document follows.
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
// A byte count whose words say what it counts is held against that thing's
// own limits: "a 76-byte record", "bytes of the record", or the nearest
// such word before it in its sentence, "a datagram of at most 99 bytes"
// (SUBJECTS); any other against every limit. Other numbers (times, counts
// of tests or packages, versions, code pages, the age's limits, section
// numbers) are none of these, and are not read.
//
// A list of the fields is two or more of the fields' words (models::FIELDS'
// keys) joined by commas, "and" and "the", as "the name, the address and
// the age", or the prompts and labels, "Customer name:" and so on, that a
// manual page gives in a row, or a sentence that places two fields or more in the image
// by their bytes; a count of them is a number before "fields", "its three
// fields". A list of the text fields, which must name each, is one joined
// by "or" or in the possessive that names no number field, "a name or an
// address", "the name's and address's cut", a sentence that gives the byte
// counts of two text fields or more, or byte counts chained to one unit
// that are each a text field's width, or each its longest text ("20 or 50
// bytes").
//
// Figures that a run measured are no limits: a document gives them in a
// block of its own after a line "Measured with release R on YYYY-MM-DD by
// `command`:", and the block is not read.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "exchange_constants.h"
#include "models.h"
#include "source_folder.h"

namespace e2e {
namespace {

// A number that the model gives, and what it is.
struct Known {
    std::uint64_t value;
    std::string what;
};

// A word as it counts more than one: "names", "addresses".
std::string Plural(std::string_view word)
{
    const bool sibilant = word.ends_with("s") || word.ends_with("x") || word.ends_with("z") ||
                          word.ends_with("sh") || word.ends_with("ch");
    return std::string(word) + (sibilant ? "es" : "s");
}

// The byte counts of a text field of the model: its longest text, and its
// field's width, the first length that is cut.
Known LongestOf(const models::Field& field)
{
    return {field.width - 1, "the longest " + std::string(field.key)};
}

Known WidthOf(const models::Field& field)
{
    return {field.width, "the " + std::string(field.key) + "'s field"};
}

// The byte counts the model gives: each limit, and the first length past
// it, which documents name for what is refused or cut.
const Known RECORD_SIZE = {layout::RECORD_SIZE, "the record's size"};
const Known PAST_RECORD = {layout::RECORD_SIZE + 1, "one byte past the record"};
const Known LONGEST_TEXT = {layout::LONGEST_TEXT, "the longest text textcatch takes"};
const Known PAST_TEXT = {layout::LONGEST_TEXT + 1, "one byte past the longest text"};
const Known LARGEST = {layout::LARGEST_DATAGRAM, "the largest datagram"};
const Known PAST_LARGEST = {layout::LARGEST_DATAGRAM + 1, "one byte past the largest datagram"};

// Each text field's width, and its longest text too where longest.
std::vector<Known> TextFieldCounts(bool longest)
{
    std::vector<Known> counts;
    for (const models::Field& field : models::FIELDS) {
        if (!field.number) {
            if (longest) {
                counts.push_back(LongestOf(field));
            }
            counts.push_back(WidthOf(field));
        }
    }
    return counts;
}

const std::vector<Known> BYTE_COUNTS = [] {
    std::vector<Known> counts = {RECORD_SIZE, PAST_RECORD};
    for (const Known& count : TextFieldCounts(true)) {
        counts.push_back(count);
    }
    counts.insert(counts.end(), {LONGEST_TEXT, PAST_TEXT, LARGEST, PAST_LARGEST});
    return counts;
}();

// What a byte count counts, by the words that say so, and the counts that
// each may be: a record of its size; a text field's content (a name, an
// address) of its longest or one byte longer, its field's width, which is
// cut; a field of its width; a text of textcatch's longest or one byte more;
// a datagram of what a receiver takes or one byte more; a line or an entry
// of what the senders take or one byte more.
struct Subject {
    std::vector<std::string> words;
    std::string what;
    std::vector<Known> counts;
};

const std::vector<Subject> SUBJECTS = [] {
    std::vector<Subject> subjects = {{{"record", "records", "image", "images"}, "a record", {RECORD_SIZE}}};
    for (const models::Field& field : models::FIELDS) {
        if (!field.number) {
            const std::string key(field.key);
            subjects.push_back({{key, Plural(key)},
                                (std::string_view("aeiou").find(key[0]) == std::string_view::npos ? "a " : "an ") + key,
                                {LongestOf(field), WidthOf(field)}});
        }
    }
    subjects.push_back({{"field", "fields"}, "a field", TextFieldCounts(false)});
    subjects.push_back({{"text", "texts"}, "a text", {LONGEST_TEXT, PAST_TEXT}});
    subjects.push_back({{"datagram", "datagrams"},
                        "a datagram",
                        {RECORD_SIZE, PAST_RECORD, LONGEST_TEXT, PAST_TEXT, LARGEST, PAST_LARGEST}});
    subjects.push_back({{"line", "lines", "entry", "entries"}, "a line", {LARGEST, PAST_LARGEST}});
    return subjects;
}();

const Subject* SubjectOf(std::string_view word)
{
    for (const Subject& subject : SUBJECTS) {
        if (std::find(subject.words.begin(), subject.words.end(), word) != subject.words.end()) {
            return &subject;
        }
    }
    return nullptr;
}

// The first and the last byte of each of the record's fields, and of its
// tail.
const std::vector<Known> BYTE_POSITIONS = [] {
    std::vector<Known> positions;
    for (const models::Field& field : models::FIELDS) {
        const std::string key(field.key);
        positions.push_back({field.offset, "the " + key + "'s first byte"});
        positions.push_back({field.offset + field.width - 1, "the " + key + "'s last byte"});
    }
    positions.push_back({layout::TAIL_OFFSET, "the tail's first byte"});
    positions.push_back({layout::RECORD_SIZE - 1, "the record's last byte"});
    std::sort(positions.begin(), positions.end(), [](const Known& a, const Known& b) { return a.value < b.value; });
    return positions;
}();

enum class Kind { BYTE_COUNT, BYTE_POSITION, PORT, ADDRESS };

// A number as a document gives it, with the line it stands on, and for a
// byte count what its words say it counts, where they do.
struct Claim {
    Kind kind;
    std::string text;
    std::uint64_t value = 0;
    std::size_t line = 0;
    const Subject* subject = nullptr;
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

bool IsWord(const std::vector<Token>& tokens, std::size_t at, std::string_view word)
{
    return at < tokens.size() && tokens[at].type == Token::WORD && tokens[at].text == word;
}

// The byte counts chained to the unit at, "byte" or "bytes": the number
// before it ("-byte" included) and each chained to that one by "or", "and",
// "to" or a comma, the last of the text first; none where no number stands
// before the unit.
std::vector<std::size_t> CountsBefore(const std::vector<Token>& tokens, std::size_t at)
{
    const auto number = [&](std::size_t n) { return tokens[n].type == Token::NUMBER; };
    std::size_t before = at;
    if (before > 0 && tokens[before - 1].type == Token::MARK && tokens[before - 1].text == "-") {
        --before;
    }
    std::vector<std::size_t> chained;
    if (before > 0 && number(before - 1)) {
        std::size_t first = before - 1;
        chained.push_back(first);
        while (first >= 2 && IsConnector(tokens[first - 1]) && number(first - 2)) {
            first -= 2;
            chained.push_back(first);
        }
    }
    return chained;
}

// What the byte count whose unit is the word at counts, from its first
// number at first: the word after "-byte" ("a 76-byte record"), the word
// after "bytes of" and an article ("bytes of the record"), or the nearest
// word before it in its sentence that names a subject ("a datagram of at
// most 99 bytes"); none where no such word is.
const Subject* SubjectAround(const std::vector<Token>& tokens, std::size_t first, std::size_t unit)
{
    const bool compound = unit > 0 && tokens[unit - 1].type == Token::MARK && tokens[unit - 1].text == "-";
    if (compound) {
        return unit + 1 < tokens.size() ? SubjectOf(tokens[unit + 1].text) : nullptr;
    }
    if (IsWord(tokens, unit + 1, "of")) {
        std::size_t next = unit + 2;
        if (IsWord(tokens, next, "the") || IsWord(tokens, next, "a") || IsWord(tokens, next, "an") ||
            IsWord(tokens, next, "its")) {
            ++next;
        }
        if (next < tokens.size() && tokens[next].type == Token::WORD && SubjectOf(tokens[next].text) != nullptr) {
            return SubjectOf(tokens[next].text);
        }
    }
    for (std::size_t at = first; at-- > 0;) {
        const Token& token = tokens[at];
        if (token.type == Token::MARK && std::string_view(".;:|!?").find(token.text) != std::string_view::npos) {
            return nullptr;
        }
        if (token.type == Token::WORD && SubjectOf(token.text) != nullptr) {
            return SubjectOf(token.text);
        }
    }
    return nullptr;
}

// Every size, position, port and address that the tokens give; the
// addresses, which Tokens found, come in as they are.
std::vector<Claim> ClaimsOf(const std::vector<Token>& tokens, std::vector<Claim> claims)
{
    const auto number = [&](std::size_t at) { return at < tokens.size() && tokens[at].type == Token::NUMBER; };
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        const Token& token = tokens[at];
        if (token.type != Token::WORD) {
            continue;
        }
        if (token.text == "byte" || token.text == "bytes") {
            const std::vector<std::size_t> chained = CountsBefore(tokens, at);
            if (!chained.empty()) {
                const Subject* subject = SubjectAround(tokens, chained.back(), at);
                for (const std::size_t n : chained) {
                    claims.push_back({Kind::BYTE_COUNT, tokens[n].text, tokens[n].value, tokens[n].line, subject});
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

// The record's fields as the model has them, by their words; or its text
// fields only.
std::string FieldWords(bool textsOnly = false)
{
    std::string words;
    for (const models::Field& field : models::FIELDS) {
        if (!(textsOnly && field.number)) {
            words += (words.empty() ? "" : ", ") + std::string(field.key);
        }
    }
    return words;
}

bool IsFieldWord(const Token& token)
{
    return token.type == Token::WORD &&
           std::any_of(std::begin(models::FIELDS), std::end(models::FIELDS),
                       [&](const models::Field& field) { return token.text == field.key; });
}

// The words of every prompt and label of the model, as a document gives
// them between the fields' words: "Customer name:".
const std::vector<std::string> PROMPT_WORDS = [] {
    std::vector<std::string> words;
    for (const models::Field& field : models::FIELDS) {
        for (const std::string_view text : {field.prompt, field.label}) {
            std::vector<Claim> addresses;
            for (const Token& token : Tokens(text, addresses)) {
                if (token.type == Token::WORD) {
                    words.push_back(token.text);
                }
            }
        }
    }
    return words;
}();

// What may stand between two fields' words of one list: commas, "and",
// "the", and the rest of the prompts and labels as a manual page gives them
// in a row, each a request of its own: .RB \(lq "Customer name:" \(rq,
bool JoinsAList(const std::vector<Token>& tokens, std::size_t at)
{
    const Token& token = tokens[at];
    if (token.type == Token::MARK) {
        if (token.text == ".") {
            return IsWord(tokens, at + 1, "rb") || IsWord(tokens, at + 1, "b");
        }
        return token.text == "," || token.text == ":" || token.text == "\"" || token.text == "\\" ||
               token.text == "(";
    }
    return token.type == Token::WORD &&
           (token.text == "and" || token.text == "the" || token.text == "lq" || token.text == "rq" ||
            token.text == "rb" || token.text == "b" ||
            std::find(PROMPT_WORDS.begin(), PROMPT_WORDS.end(), token.text) != PROMPT_WORDS.end());
}

// The count that a word before "fields" gives, or 0.
std::size_t CountOf(const Token& token)
{
    static const std::string_view WORDS[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                             "ten"};
    if (token.type == Token::NUMBER) {
        return token.value;
    }
    for (std::size_t n = 0; n < std::size(WORDS); ++n) {
        if (token.type == Token::WORD && token.text == WORDS[n]) {
            return n + 1;
        }
    }
    return 0;
}

// Fails where a list of the fields, which begins on line, leaves one out;
// a list of the text fields (textsOnly), one that the number fields may not
// be in.
void CheckListed(const std::string& where, std::size_t line, const std::vector<std::string>& listed,
                 bool textsOnly = false)
{
    std::string missing;
    for (const models::Field& field : models::FIELDS) {
        if (!(textsOnly && field.number) && std::find(listed.begin(), listed.end(), field.key) == listed.end()) {
            missing += (missing.empty() ? "" : ", ") + std::string(field.key);
        }
    }
    if (!missing.empty()) {
        std::string named;
        for (const std::string& word : listed) {
            named += (named.empty() ? "" : ", ") + word;
        }
        ADD_FAILURE() << where << ":" << line << ": the list of the " << (textsOnly ? "text fields " : "fields ")
                      << named << " leaves out " << missing << "; the record's " << (textsOnly ? "text " : "")
                      << "fields are " << FieldWords(textsOnly);
    }
}

// Whether a list joined by "or" or in the possessive names only text
// fields: "a name or an address", "the name's and address's cut" say what
// holds for each text field, and must name them all.
bool NamesTextsOnly(const std::vector<std::string>& listed)
{
    return std::none_of(std::begin(models::FIELDS), std::end(models::FIELDS), [&](const models::Field& field) {
        return field.number && std::find(listed.begin(), listed.end(), field.key) != listed.end();
    });
}

// Checks each list of the record's fields and each count of them against
// the model; counts the lists. A list is a run of the fields' words, or a
// sentence that places two fields or more in the image by their bytes ("the
// name in bytes 0 to 19, the age in bytes 20 to 23, ..."), whose words may
// lie apart.
void CheckFieldLists(const std::string& where, const std::vector<Token>& tokens, std::size_t& lists)
{
    for (std::size_t at = 0; at < tokens.size(); ++at) {
        if (IsWord(tokens, at, "fields") && at > 0 && CountOf(tokens[at - 1]) > 0) {
            ++lists;
            if (CountOf(tokens[at - 1]) != std::size(models::FIELDS)) {
                ADD_FAILURE() << where << ":" << tokens[at - 1].line << ": " << tokens[at - 1].text
                              << " fields: the record has " << std::size(models::FIELDS) << " (" << FieldWords()
                              << ")";
            }
        }
        // Byte counts chained to one unit, each of them a text field's
        // width ("20 or 50 bytes"), or each its longest text, give every
        // text field's.
        if (IsWord(tokens, at, "byte") || IsWord(tokens, at, "bytes")) {
            const std::vector<std::size_t> chained = CountsBefore(tokens, at);
            for (const auto count : {&LongestOf, &WidthOf}) {
                std::vector<std::string> listed;
                const bool each = std::all_of(chained.rbegin(), chained.rend(), [&](std::size_t n) {
                    bool some = false;
                    for (const models::Field& field : models::FIELDS) {
                        if (!field.number && count(field).value == tokens[n].value) {
                            listed.emplace_back(field.key);
                            some = true;
                        }
                    }
                    return some;
                });
                if (chained.size() >= 2 && each) {
                    ++lists;
                    CheckListed(where, tokens[chained.back()].line, listed, true);
                }
            }
        }
        if (!IsFieldWord(tokens[at])) {
            continue;
        }
        std::vector<std::string> listed = {tokens[at].text};
        std::size_t last = at;
        // Joined by "or" or in the possessive, a list says what holds for
        // each field it names.
        bool ofEach = false;
        for (std::size_t next = at + 1; next < tokens.size(); ++next) {
            // A field's word in the possessive, "address's", is the word and
            // its "'s", which joins it to the next one of the list.
            const bool possessive = tokens[next].type == Token::MARK && tokens[next].text == "'" &&
                                    IsWord(tokens, next + 1, "s") && IsFieldWord(tokens[next - 1]);
            if (IsFieldWord(tokens[next])) {
                listed.push_back(tokens[next].text);
                last = next;
            } else if (possessive) {
                ofEach = true;
                ++next;
            } else if (IsWord(tokens, next, "or") || IsWord(tokens, next, "a") || IsWord(tokens, next, "an")) {
                ofEach = ofEach || IsWord(tokens, next, "or");
            } else if (!JoinsAList(tokens, next)) {
                break;
            }
        }
        if (listed.size() >= 2) {
            ++lists;
            CheckListed(where, tokens[at].line, listed, ofEach && NamesTextsOnly(listed));
        }
        at = last;
    }
    std::size_t start = 0;
    for (std::size_t end = 0; end <= tokens.size(); ++end) {
        if (end < tokens.size() && !(tokens[end].type == Token::MARK && tokens[end].text == ".")) {
            continue;
        }
        std::vector<std::string> named;
        std::size_t line = 0;
        bool placed = false;
        for (std::size_t at = start; at < end; ++at) {
            if (IsFieldWord(tokens[at]) && std::find(named.begin(), named.end(), tokens[at].text) == named.end()) {
                named.push_back(tokens[at].text);
                line = line == 0 ? tokens[at].line : line;
            }
            placed = placed || ((IsWord(tokens, at, "byte") || IsWord(tokens, at, "bytes")) && at + 1 < end &&
                                tokens[at + 1].type == Token::NUMBER);
        }
        if (placed && named.size() >= 2) {
            ++lists;
            CheckListed(where, line, named);
        }
        // A sentence that gives the byte counts of two text fields or more,
        // "a name longer than 19 bytes is cut ..., an address to its first
        // 49 bytes", gives each text field's.
        std::vector<std::string> limited;
        std::size_t limitLine = 0;
        for (std::size_t at = start; at < end; ++at) {
            if (!(IsWord(tokens, at, "byte") || IsWord(tokens, at, "bytes"))) {
                continue;
            }
            const std::size_t number = at >= 2 && tokens[at - 1].type == Token::MARK && tokens[at - 1].text == "-"
                                           ? at - 2
                                           : at - 1;
            if (at == 0 || tokens[number].type != Token::NUMBER) {
                continue;
            }
            const Subject* subject = SubjectAround(tokens, number, at);
            for (const models::Field& field : models::FIELDS) {
                if (!field.number && subject != nullptr && subject->words.front() == field.key &&
                    std::find(limited.begin(), limited.end(), field.key) == limited.end()) {
                    limited.emplace_back(field.key);
                    limitLine = limitLine == 0 ? tokens[number].line : limitLine;
                }
            }
        }
        if (limited.size() >= 2) {
            ++lists;
            CheckListed(where, limitLine, limited, true);
        }
        start = end + 1;
    }
}

// What the checks found, by kind, so that the test can tell that its forms
// still find what the documents give.
struct Found {
    std::size_t claims[4] = {};
    std::size_t counted = 0;
    std::size_t lists = 0;
    std::size_t measured = 0;
};

// Checks each claim of a text against the model, and its port and address
// against the product's; where names the text ("README.md",
// "textdrop --help").
void CheckText(const std::string& where, std::string_view text, Found& found)
{
    std::vector<Claim> addresses;
    const std::vector<Token> tokens = Tokens(text, addresses);
    CheckFieldLists(where, tokens, found.lists);
    for (const Claim& claim : ClaimsOf(tokens, addresses)) {
        ++found.claims[static_cast<int>(claim.kind)];
        const std::string place = where + ":" + std::to_string(claim.line) + ": ";
        switch (claim.kind) {
        case Kind::BYTE_COUNT: {
            const std::vector<Known>& known = claim.subject != nullptr ? claim.subject->counts : BYTE_COUNTS;
            found.counted += claim.subject != nullptr ? 1 : 0;
            if (!Among(known, claim.value)) {
                if (claim.subject != nullptr) {
                    ADD_FAILURE() << place << claim.text << " bytes of " << claim.subject->what
                                  << ": the model gives no such count for " << claim.subject->what << "; it may be "
                                  << Listed(known);
                } else {
                    ADD_FAILURE() << place << claim.text << " bytes: the model gives no such count; the byte counts are "
                                  << Listed(known);
                }
            }
            break;
        }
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

// The text without its blocks of measured figures: each block that follows
// a line "Measured with release R on YYYY-MM-DD by `command`:", from its
// opening ``` to its closing one, becomes empty lines, so that the lines
// after it keep their numbers. A line that begins "Measured" in another form,
// or a marker that no block follows, fails. Counts the blocks.
std::string WithoutMeasuredBlocks(const std::string& where, const std::string& text, std::size_t& measured)
{
    static const std::regex MARKER(
        R"(Measured with release [0-9]+\.[0-9]+\.[0-9]+ on [0-9]{4}-[0-9]{2}-[0-9]{2} by `[^`]+`:)");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (!lines[at].starts_with("Measured")) {
            continue;
        }
        const std::string place = where + ":" + std::to_string(at + 1) + ": ";
        if (!std::regex_match(lines[at], MARKER)) {
            ADD_FAILURE() << place << "a line that marks measured figures reads \"Measured with release R on "
                          << "YYYY-MM-DD by `command`:\"";
            continue;
        }
        if (at + 1 == lines.size() || !lines[at + 1].starts_with("```")) {
            ADD_FAILURE() << place << "no block of measured figures follows the line that marks one";
            continue;
        }
        ++measured;
        std::size_t end = at + 2;
        while (end < lines.size() && !lines[end].starts_with("```")) {
            ++end;
        }
        for (std::size_t inside = at + 1; inside <= end && inside < lines.size(); ++inside) {
            lines[inside].clear();
        }
        at = end;
    }
    std::string kept;
    for (const std::string& line : lines) {
        kept += line + '\n';
    }
    return kept;
}

// The documents, by their paths from the top of the source tree.
std::vector<std::string> Documents()
{
    namespace fs = std::filesystem;
    const fs::path top(SOURCE_FOLDER);
    std::vector<std::string> documents = {"README.md", "packaging/description"};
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
    Found found;
    const std::vector<std::string> documents = Documents();
    for (const std::string& document : documents) {
        const std::optional<std::string> text = SourceFile(document);
        ASSERT_TRUE(text) << document << " could not be read";
        CheckText(document, WithoutMeasuredBlocks(document, *text, found.measured), found);
    }
    for (const std::string name : PROGRAM_NAMES) {
        const Outcome help = harness::RunToEnd({.command = Program(name), .arguments = {"--help"}, .inputClosed = true}, "");
        ASSERT_TRUE(help.finished) << name;
        std::string text = help.output;
        std::erase(text, '\r');
        CheckText(name + " --help", text, found);
    }
    // The forms above still find what the documents give: the four manual
    // pages, the two archives' READMEs and the description at least, every
    // kind of claim, counts that say what they count, lists of the fields
    // and the benchmark's measured run.
    EXPECT_GE(documents.size(), 1u + 1 + 4 + 2);
    EXPECT_GT(found.claims[static_cast<int>(Kind::BYTE_COUNT)], 0u);
    EXPECT_GT(found.claims[static_cast<int>(Kind::BYTE_POSITION)], 0u);
    EXPECT_GT(found.claims[static_cast<int>(Kind::PORT)], 0u);
    EXPECT_GT(found.claims[static_cast<int>(Kind::ADDRESS)], 0u);
    EXPECT_GT(found.counted, 0u);
    EXPECT_GT(found.lists, 0u);
    EXPECT_GT(found.measured, 0u);
}

}  // namespace
}  // namespace e2e
