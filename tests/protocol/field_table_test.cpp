/*
 * Tests the table-driven codec that maps plain members, array elements and nested members of a
 * struct to little-endian fields at fixed byte offsets. kRows describes Sample, Filled gives known
 * values and Same compares two samples. Round trips are checked at an offset, along with spans and
 * frames that are too short, partial writes, and how stored values are cut to the member type.
 */
#include "protocol/field_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qor::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Stamp {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
};

// One member of every type and every way of reaching it.
struct Sample {
    std::uint8_t kind = 0;
    std::int16_t temperature = 0;
    std::array<std::uint16_t, 2> cells{};
    std::int32_t current = 0;
    std::uint32_t flags = 0;
    Stamp stamp;
};

// Rows sit back to back with no gaps: month, the last row, starts at 17 and takes one byte, so the
// layout ends at 18, which the static_assert pins.
constexpr Field<Sample> kRows[] = {
    {"kind", 0, FieldType::U8, Member<&Sample::kind>()},
    {"temperature", 1, FieldType::I16, Member<&Sample::temperature>()},
    {"cell1", 3, FieldType::U16, Element<&Sample::cells, 0>()},
    {"cell2", 5, FieldType::U16, Element<&Sample::cells, 1>()},
    {"current", 7, FieldType::I32, Member<&Sample::current>()},
    {"flags", 11, FieldType::U32, Member<&Sample::flags>()},
    {"year", 15, FieldType::U16, Nested<&Sample::stamp, &Stamp::year>()},
    {"month", 17, FieldType::U8, Nested<&Sample::stamp, &Stamp::month>()},
};
constexpr std::size_t kSize = 18;
static_assert(LayoutSize<Sample>(kRows) == kSize);

Sample Filled() {
    Sample s;
    s.kind = 0xA5;
    s.temperature = -40;
    s.cells = {3300, 65535};
    s.current = -110000;
    s.flags = 0x80000001u;
    s.stamp = {2015, 12};
    return s;
}

bool Same(const Sample& a, const Sample& b) {
    return a.kind == b.kind && a.temperature == b.temperature && a.cells == b.cells &&
           a.current == b.current && a.flags == b.flags && a.stamp.year == b.stamp.year &&
           a.stamp.month == b.stamp.month;
}

TEST(FieldTable, encodeWritesEachRowLittleEndianAtItsOffsetAndDecodeReadsItBack) {
    // There is one spare byte on each side of a layout encoded at offset 1, which shows that the
    // writer touches only bytes 1 to 18.
    Bytes bytes(kSize + 2, 0xEE);
    ASSERT_TRUE(EncodeFields<Sample>(kRows, Filled(), bytes, 1));
    EXPECT_EQ(bytes[0], 0xEE) << "nothing before `at`";
    EXPECT_EQ(bytes[1], 0xA5);
    // -40 as a 16-bit value is 0xFFD8, written low byte first into bytes 2 and 3.
    EXPECT_EQ(bytes[2], 0xD8);  // -40
    EXPECT_EQ(bytes[3], 0xFF);
    // year sits at 15 in the layout, which is 16 in a buffer shifted by one.
    EXPECT_EQ(bytes[16], 0xDF);  // 2015
    EXPECT_EQ(bytes[17], 0x07);
    EXPECT_EQ(bytes.back(), 0xEE) << "nothing past the layout";

    const Decoded<Sample> d = DecodeFields<Sample>(kRows, bytes, 1);
    EXPECT_TRUE(d.ok);
    EXPECT_TRUE(d.inFrame);
    EXPECT_TRUE(d.complete());
    EXPECT_TRUE(Same(d.value, Filled()));
}

TEST(FieldTable, readsOutsideTheBytesOrPastTheFrameAreReportedNotSilent) {
    Bytes bytes(kSize);
    EncodeFields<Sample>(kRows, Filled(), bytes);
    struct Case {
        const char* what;
        std::size_t spanSize;
        std::size_t frameSize;
        bool ok;
        bool inFrame;
    };
    // The second case keeps every byte readable but puts month past a 17-byte frame, so ok stays
    // true and only inFrame drops.
    const Case cases[] = {
        {"whole layout in the frame", kSize, kSize, true, true},
        {"last byte only in the zero fill", kSize, kSize - 1, true, false},
        {"span one byte short", kSize - 1, kSize - 1, false, false},
        {"empty span", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const Decoded<Sample> d = DecodeFields<Sample>(
            kRows, FrameReader(std::span(bytes).first(c.spanSize), c.frameSize));
        EXPECT_EQ(d.ok, c.ok) << c.what;
        EXPECT_EQ(d.inFrame, c.inFrame) << c.what;
        EXPECT_EQ(d.complete(), c.ok && c.inFrame) << c.what;
    }
    // Rows that fit are read even when a later one does not.
    const Decoded<Sample> cut =
        DecodeFields<Sample>(kRows, std::span<const std::uint8_t>(bytes).first(kSize - 1));
    // With 17 bytes, flags at 11 to 14 still fits while month at 17 does not, so month keeps its
    // default zero.
    EXPECT_EQ(cut.value.flags, 0x80000001u);
    EXPECT_EQ(cut.value.stamp.month, 0);
}

TEST(FieldTable, encodeIntoTooFewBytesWritesWhatFitsAndSaysSo) {
    Bytes bytes(kSize - 1, 0);
    EXPECT_FALSE(EncodeFields<Sample>(kRows, Filled(), bytes));
    EXPECT_EQ(bytes[0], 0xA5);
    // Byte 16 is year's high byte; month at 17 has no room, so EncodeFields returns false.
    EXPECT_EQ(bytes[16], 0x07);
    Bytes none;
    // An empty buffer with offset 3 also yields false.
    EXPECT_FALSE(EncodeFields<Sample>(kRows, Filled(), none, 3));
}

TEST(FieldTable, storesTruncateToTheMemberType) {
    Bytes bytes(kSize, 0xFF);
    const Decoded<Sample> d = DecodeFields<Sample>(kRows, bytes);
    EXPECT_EQ(d.value.temperature, -1);
    EXPECT_EQ(d.value.cells[0], 65535);
    EXPECT_EQ(d.value.current, -1);
    EXPECT_EQ(d.value.flags, 0xFFFFFFFFu);
    // access.get returns a type wide enough for 4294967295, so a U32 row reads back positive while
    // the I32 row keeps its sign.
    EXPECT_EQ(kRows[5].access.get(d.value), 4294967295LL) << "unsigned words stay positive";
    EXPECT_EQ(kRows[4].access.get(d.value), -1);
}

}  // namespace
}  // namespace qor::protocol
