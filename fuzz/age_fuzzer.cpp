// The age conversion: on every entry whose number lies in the range of a
// signed 32-bit integer it is atoi itself; beyond the range it holds at the
// nearest limit.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entries.h"

namespace {

void Check(bool property)
{
    if (!property) {
        std::abort();
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the number that atoi would read lies beyond the int32 range, and
// on which side: decided from the digits alone, without any arithmetic that
// could itself overflow.
int Beyond(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    while (at < text.size() && text[at] == '0') {
        ++at;
    }
    std::string digits;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        digits += text[at++];
    }
    const std::string limit = negative ? "2147483648" : "2147483647";
    const bool over = digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
    return over ? (negative ? -1 : 1) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string entry(reinterpret_cast<const char*>(data), size);
    // atoi, like the entry, ends at a zero byte.
    const std::string text = entry.substr(0, entry.find('\0'));
    const std::int32_t age = AgeFromEntry(entry);
    switch (Beyond(text)) {
    case 1:
        Check(age == INT32_MAX);
        break;
    case -1:
        Check(age == INT32_MIN);
        break;
    default:
        Check(age == std::atoi(text.c_str()));
    }
    return 0;
}
