// The fuzz targets' seeds that the model makes: entries and images of a
// record, and a text at textcatch's longest. write_fuzz_seeds writes them
// into fuzz/corpus/ (the build's target fuzz_seeds), and a test holds the
// tree's seeds against them, so that a field or a limit changed in the
// model changes its seeds with it.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "models.h"

namespace models {

// A seed: its path under fuzz/corpus/, "shown_text_fuzzer/hello", and its
// bytes.
struct Seed {
    std::string path;
    std::string bytes;
};

// A record whose every text field is given by a rule of its width and its
// letter (its key's first, upper case), with this age.
template <typename Text>
Record EveryText(Text text, const std::string& age)
{
    Record record{.age = age};
    for (const Field& field : FIELDS) {
        if (!field.number) {
            record.*field.entry = text(field.width, static_cast<char>(std::toupper(field.key[0])));
        }
    }
    return record;
}

inline std::vector<Seed> FuzzSeeds()
{
    const auto full = [](std::size_t width, char letter) { return std::string(width, letter); };
    const auto longest = [](std::size_t width, char letter) { return std::string(width - 1, letter); };
    const auto past = [](std::size_t width, char letter) { return std::string(width + 5, letter); };
    const auto farPast = [](std::size_t, char letter) { return std::string(3000, letter); };
    Record zeroInside{};
    for (const Field& field : FIELDS) {
        (zeroInside.*field.entry).insert(1, 1, '\0');
    }
    return {
        {"record_entries_fuzzer/ann", Input(Record{})},
        {"record_entries_fuzzer/crlf", Input(Record{}, "\r\n")},
        {"record_entries_fuzzer/empty-lines", Input(Cleared())},
        {"record_entries_fuzzer/end-inside-name", InputThrough({.name = "12 Ann"}, FieldOf(&Record::name), "")},
        {"record_entries_fuzzer/zero-bytes", Input(zeroInside)},
        {"record_entries_fuzzer/long-texts", Input(EveryText(past, "-99999999999"))},
        {"record_entries_fuzzer/longest-texts-crlf", Input(EveryText(longest, "42"), "\r\n")},
        {"record_entries_fuzzer/past-every-kept-limit",
         Input(EveryText(farPast, std::string(4000, ' ') + std::to_string(INT32_MAX + 1LL)), "\r\n")},
        {"shown_text_fuzzer/ann-record", Image(Record{})},
        {"shown_text_fuzzer/full-fields",
         Image(EveryText(full, "-1"))
             .replace(layout::TAIL_OFFSET, layout::TAIL_WIDTH, std::string(layout::TAIL_WIDTH, 'T'))},
        // The shown-text fuzzer's runs begin at the limit.
        {"shown_text_fuzzer/longest-text", std::string(layout::LONGEST_TEXT, 'x')},
    };
}

}  // namespace models
