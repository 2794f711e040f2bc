// Entries to the record image: whatever standard input delivers, carddrop's
// line reads, text copies and age conversion give a 76-byte image in which
// each text ends with a zero byte inside its field and only zero bytes
// follow, holding the entries that the line rules give.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "console.h"
#include "customer_record.h"
#include "entries.h"
#include "models.h"

namespace {

void Check(bool property)
{
    if (!property) {
        std::abort();
    }
}

// A text field: a zero byte inside it, and only zero bytes after the first.
bool WellFormed(const char* field, std::size_t width)
{
    const char* const end = field + width;
    const char* const zero = std::find(field, end, '\0');
    return zero != end && std::all_of(zero, end, [](char byte) { return byte == '\0'; });
}

// The file that stands for standard input, as the line read takes standard
// input through C stdio's stdin: each run reopens stdin on it, which empties
// it, writes its bytes through stdin and rewinds it, one open of the file a
// run. Made once, when the process starts, under a name no other fuzzing
// process holds, and removed when the process exits (a finding, which
// aborts, leaves it behind).
std::string inputPath;

void RemoveInputFile()
{
    std::remove(inputPath.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100 && inputPath.empty(); ++attempt) {
        const std::string candidate =
            (std::filesystem::temp_directory_path() / ("record_entries_fuzzer-" + std::to_string(entropy()))).string();
        // "x": made here, never a file that already exists.
        if (FILE* const made = std::fopen(candidate.c_str(), "wbx")) {
            std::fclose(made);
            inputPath = candidate;
        }
    }
    Check(!inputPath.empty());
    Check(std::atexit(RemoveInputFile) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    // A fresh process: standard input holds the bytes, inputLine is empty.
    Check(std::freopen(inputPath.c_str(), "w+b", stdin) != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, stdin) == size);
    std::rewind(stdin);
    std::ostringstream shown;
    std::streambuf* const console = std::cout.rdbuf(shown.rdbuf());
    std::cin.clear();
    inputLine.clear();

    CustomerRecord record{};
    ReadEntries(record);

    std::cout.rdbuf(console);
    std::cin.clear();

    static_assert(sizeof record == 76);
    Check(WellFormed(record.name, sizeof record.name));
    Check(WellFormed(record.address, sizeof record.address));
    Check(record.tail[0] == '\0' && record.tail[1] == '\0');

    const models::Entries entries = models::EntriesOf(input);
    const std::string image(reinterpret_cast<const char*>(&record), sizeof record);
    Check(image == models::ImageOf(entries, AgeFromEntry(entries.age)));
    return 0;
}
