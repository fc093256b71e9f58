/*
 * Checks the fixed 20-byte serial-number field. EncodeSerialField copies at most 19 bytes of text
 * and zero-fills the rest, so the last byte is always zero. SerialFieldText reads back up to the
 * first zero byte, or to the end of whatever span it is given.
 */
#include "serial_numbers/serial_field.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::serial_numbers {
namespace {

TEST(SerialField, textBytesThenZerosAndAtMost19BytesOfText) {
    struct Case {
        std::string text;
        std::string sent;  // the text bytes of the field; the rest is zero
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const Case cases[] = {
        {"AB12", "AB12"},
        {"", ""},
        {"00", "00"},
        {twenty.substr(0, 19), twenty.substr(0, 19)},
        {twenty, twenty.substr(0, 19)},
        {twenty + "UVWXY", twenty.substr(0, 19)},
    };
    for (const Case& c : cases) {
        const SerialField field = EncodeSerialField(c.text);
        SerialField expected{};
        std::copy(c.sent.begin(), c.sent.end(), expected.begin());
        EXPECT_EQ(field, expected) << c.text;
        EXPECT_EQ(field.back(), 0) << c.text;
    }
    const SerialField ab12 = EncodeSerialField("AB12");
    EXPECT_EQ(ab12[0], 0x41);
    EXPECT_EQ(ab12[3], 0x32);
}

TEST(SerialField, readBackEndsAtTheFirstZeroOrAfter20Bytes) {
    SerialField full{};
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<std::uint8_t>('a' + i);
    // With no zero byte anywhere, all 20 bytes are read back.
    EXPECT_EQ(SerialFieldText(full), "abcdefghijklmnopqrst");
    SerialField first = full;
    first[0] = 0;
    EXPECT_EQ(SerialFieldText(first), "");
    SerialField middle = full;
    middle[4] = 0;
    EXPECT_EQ(SerialFieldText(middle), "abcd");
    // Any span length is accepted; a 3-byte prefix with no zero reads as three characters.
    EXPECT_EQ(SerialFieldText(std::span(full).first(3)), "abc");
}

}  // namespace
}  // namespace qor::serial_numbers
