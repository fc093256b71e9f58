/*
 * Checks EncodeClockBlock and DecodeClockBlock on the eight-byte clock block: the year as two
 * little-endian bytes, then one byte for each of the six later fields, read at an offset, with
 * blocks that end early flagged.
 */
#include "protocol/clock_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::protocol {
namespace {

TEST(ClockBlock, encodesYearLittleEndianThenOneBytePerField) {
    const ClockBlock c{2015, 3, 1, 9, 14, 5, 30};
    // 2015 is 0x07DF, so 0xDF leads; 14 and 30 show as 0x0E and 0x1E.
    const std::array<std::uint8_t, 8> expected{0xDF, 0x07, 3, 1, 9, 0x0E, 5, 0x1E};
    EXPECT_EQ(EncodeClockBlock(c), expected);
    EXPECT_EQ(DecodeClockBlock(expected).value, c);
}

TEST(ClockBlock, decodesAtAnOffsetAndReportsBytesThatEndTooSoon) {
    const ClockBlock c{2026, 12, 7, 13, 23, 59, 58};
    std::vector<std::uint8_t> bytes(3, 0xEE);
    const auto block = EncodeClockBlock(c);
    bytes.insert(bytes.end(), block.begin(), block.end());

    const auto whole = DecodeClockBlock(bytes, 3);
    EXPECT_TRUE(whole.complete());
    EXPECT_EQ(whole.value, c);

    // cut runs from 0 to 7, so each span stops short of the block's eighth byte.
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        const auto shortened = DecodeClockBlock(std::span(bytes).first(3 + cut), 3);
        EXPECT_FALSE(shortened.complete()) << cut << " bytes of 8";
        EXPECT_FALSE(shortened.ok) << cut << " bytes of 8";
    }
    // The bytes that are there are still read: the year of a block cut after five bytes.
    EXPECT_EQ(DecodeClockBlock(std::span(bytes).first(8), 3).value.year, 2026);
}

}  // namespace
}  // namespace qor::protocol
