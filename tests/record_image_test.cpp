// The customer record's age as it lies in the image on this host, of either
// byte order, compared with the wire format byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "customer_record.h"
#include "exchange_constants.h"
#include "models.h"
#include "show_text.h"

namespace {

using namespace std::string_literals;
namespace layout = models::layout;

// The tests' own copy of the wire formats and limits is the programs', so
// that a test written from it tests what the programs do: each field of the
// model where the program's record has its member, every one of them named
// here, so that a field added to the model fails until its member is.
TEST(RecordImage, TheTestsLayoutIsTheProgramsOwn)
{
    const struct {
        std::string_view key;
        std::size_t offset;
        std::size_t width;
    } members[] = {
        {"name", offsetof(CustomerRecord, name), sizeof CustomerRecord::name},
        {"age", offsetof(CustomerRecord, age), sizeof CustomerRecord::age},
        {"address", offsetof(CustomerRecord, address), sizeof CustomerRecord::address},
    };
    for (const models::Field& field : models::FIELDS) {
        const auto member = std::find_if(std::begin(members), std::end(members),
                                         [&](const auto& m) { return m.key == field.key; });
        if (member == std::end(members)) {
            ADD_FAILURE() << "the model's " << field.key << " is held against no member of the record here";
            continue;
        }
        EXPECT_EQ(member->offset, field.offset) << field.key;
        EXPECT_EQ(member->width, field.width) << field.key;
    }
    EXPECT_EQ(std::size(members), std::size(models::FIELDS));
    EXPECT_EQ(sizeof(CustomerRecord), layout::RECORD_SIZE);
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
