// The age conversion that carddrop reads its age entry with: on every entry
// its value and whether it was held at a limit are the tests' model of them;
// where the number lies in the range of a signed 32-bit integer it is atoi
// itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entries.h"
#include "models.h"

namespace {

void Check(bool property)
{
    if (!property) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const EntryAge age = AgeFromEntry(entry);
    const models::Number number = models::NumberOf(entry);
    Check(age.value == number.value);
    Check(age.held == number.held);
    if (!number.held) {
        // atoi, like the entry, ends at a zero byte.
        Check(age.value == std::atoi(models::UpToZero(entry).c_str()));
    }
    return 0;
}
