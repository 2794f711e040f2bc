// The customer record's age as it lies in the image on this host, of either
// byte order, compared with the wire format byte for byte.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "customer_record.h"

namespace {

using namespace std::string_literals;

std::string ImageBytes(const CustomerRecord& record)
{
    std::string bytes(sizeof record, '\0');
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

TEST(RecordImage, AgeGoesOutLeastSignificantByteFirstOnThisHost)
{
    const struct {
        std::int32_t age;
        std::string bytes;
    } cases[] = {{42, "\x2a\0\0\0"s},
                 {0x01020304, "\x04\x03\x02\x01"s},
                 {-12, "\xf4\xff\xff\xff"s},
                 {INT32_MIN, "\0\0\0\x80"s}};
    for (const auto& c : cases) {
        CustomerRecord record{};
        record.age = ImageAge(c.age);
        EXPECT_EQ(ImageBytes(record).substr(20, 4), c.bytes) << c.age;

        CustomerRecord received{};
        std::memcpy(&received.age, c.bytes.data(), 4);
        EXPECT_EQ(HostAge(received.age), c.age) << c.age;
    }
}

}  // namespace
