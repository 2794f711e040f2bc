// The customer record's age as it lies in the image on this host, of either
// byte order, compared with the wire format byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "customer_record.h"
#include "exchange_constants.h"
#include "models.h"
#include "show_text.h"

namespace {

using namespace std::string_literals;
namespace layout = models::layout;

// The tests' own copy of the wire formats and limits is the programs', so
// that a test written from it tests what the programs do.
TEST(RecordImage, TheTestsLayoutIsTheProgramsOwn)
{
    EXPECT_EQ(sizeof(CustomerRecord), layout::RECORD_SIZE);
    EXPECT_EQ(offsetof(CustomerRecord, name), layout::NAME_OFFSET);
    EXPECT_EQ(sizeof CustomerRecord::name, layout::NAME_WIDTH);
    EXPECT_EQ(offsetof(CustomerRecord, age), layout::AGE_OFFSET);
    EXPECT_EQ(sizeof CustomerRecord::age, layout::AGE_WIDTH);
    EXPECT_EQ(offsetof(CustomerRecord, address), layout::ADDRESS_OFFSET);
    EXPECT_EQ(sizeof CustomerRecord::address, layout::ADDRESS_WIDTH);
    EXPECT_EQ(offsetof(CustomerRecord, tail), layout::TAIL_OFFSET);
    EXPECT_EQ(sizeof CustomerRecord::tail, layout::TAIL_WIDTH);
    EXPECT_EQ(MESSAGE_BUFFER_SIZE - 1, layout::LONGEST_TEXT);
    EXPECT_EQ(LARGEST_DATAGRAM, layout::LARGEST_DATAGRAM);
}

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
        EXPECT_EQ(ImageBytes(record).substr(layout::AGE_OFFSET, layout::AGE_WIDTH), c.bytes) << c.age;

        CustomerRecord received{};
        std::memcpy(&received.age, c.bytes.data(), sizeof received.age);
        EXPECT_EQ(HostAge(received.age), c.age) << c.age;
    }
}

}  // namespace
