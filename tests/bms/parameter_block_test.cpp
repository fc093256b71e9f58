/*
 * Checks the 48-value parameter block. EncodeParameters and DecodeParameters round-trip each value
 * at the width and sign its index sets, and ParameterFields describes the same layout as a table
 * with no gaps. A short input, or one read from an offset, is decoded as far as it goes.
 * DecodeParameterReadResponse finds the block inside a 0x95 answer frame from any address. The
 * last test checks that the kBmsParameterSet entries fill each row of each group grid exactly
 * once.
 */
#include "bms/parameter_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "protocol/frame.h"

namespace qor::bms {
namespace {

// Values sit at the edges of their widths, so a wrong width or sign shows up either in the bytes
// or in the round trip.
TEST(Parameters, blockHoldsEachValueAtItsWidthAndSign) {
    std::array<std::int32_t, kParameterCount> values{};
    for (std::size_t i = 0; i < kParameterCount; ++i) values[i] = static_cast<std::int32_t>(i + 1);
    values[0] = -70000;    // int32
    values[12] = 65535;    // uint16
    values[29] = -110000;  // int32, last of the currents
    values[30] = -20;      // int16, first temperature
    values[47] = -32768;   // int16, last
    const auto block = EncodeParameters(values);
    // 65535 lands as FF FF at byte 48, so parameters 1 to 12 take four bytes each.
    EXPECT_EQ(block[12 * 4], 0xFF);  // parameter 13 starts right after twelve int32
    EXPECT_EQ(block[12 * 4 + 1], 0xFF);
    // -32768 is 0x8000, stored little-endian as 00 80 in the last two bytes of the block.
    EXPECT_EQ(block[138], 0x00);  // parameter 48 at the last two bytes
    EXPECT_EQ(block[139], 0x80);
    // The round trip only holds if every value, such as -110000 in parameter 30, fits its width.
    EXPECT_EQ(DecodeParameters(block).value, values);
}

// The rows of the table follow the widths: each starts where the one before ends.
TEST(Parameters, tableRowsFollowTheWidthsWithoutGapsAndNameP1ToP48) {
    // Walks the rows in order, adding each width to a running offset; a row that starts elsewhere,
    // or whose type width differs from ParameterWidthOf, is reported with its index.
    const auto rows = ParameterFields();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].offset, offset) << i;
        EXPECT_EQ(protocol::FieldWidth(rows[i].type), ParameterWidthOf(i).bytes) << i;
        EXPECT_EQ(rows[i].name, "P" + std::to_string(i + 1));
        offset += ParameterWidthOf(i).bytes;
    }
    // The widths must add up to the block size, so the table leaves no bytes over.
    EXPECT_EQ(offset, kParameterBlockSize);
}

TEST(Parameters, unsignedSixteenBitValuesReadBackPositiveSignedOnesNegative) {
    std::array<std::uint8_t, kParameterBlockSize> block{};
    // All-ones bytes read -1 in a signed field of either width, but 65535 in an unsigned 16-bit
    // one.
    block.fill(0xFF);
    const auto decoded = DecodeParameters(block);
    ASSERT_TRUE(decoded.complete());
    EXPECT_EQ(decoded.value[0], -1);      // int32
    EXPECT_EQ(decoded.value[12], 65535);  // uint16
    EXPECT_EQ(decoded.value[20], 65535);  // uint16
    EXPECT_EQ(decoded.value[30], -1);     // int16
}

TEST(Parameters, aBlockCutShortIsReportedAndOnlyTheMissingValuesReadZero) {
    std::array<std::int32_t, kParameterCount> values{};
    std::iota(values.begin(), values.end(), 1);
    const auto block = EncodeParameters(values);
    // Dropping the last two bytes removes only parameter 48, so it reads 0 and complete() is
    // false, while parameter 47 keeps its value.
    const auto cut = DecodeParameters(std::span(block).first(kParameterBlockSize - 2));
    EXPECT_FALSE(cut.complete());
    EXPECT_EQ(cut.value[46], 47);
    EXPECT_EQ(cut.value[47], 0);
    // An empty input gives ok false.
    EXPECT_FALSE(DecodeParameters({}).ok);
    // A block behind a status byte, read where it starts.
    std::vector<std::uint8_t> answer{0x00};
    answer.insert(answer.end(), block.begin(), block.end());
    // The second argument is the start offset: 1 skips the status byte.
    const auto behindStatus = DecodeParameters(answer, 1);
    EXPECT_TRUE(behindStatus.complete());
    EXPECT_EQ(behindStatus.value, values);
}

// A 0x95 answer from `address` whose bytes at frame offsets are set by `patch`.
struct Answer {
    // Sized for the largest receive frame; size holds how many bytes BuildFrame wrote into it.
    std::array<std::uint8_t, protocol::kRxFrameSize> bytes{};
    std::size_t size = 0;
    protocol::Frame frame() const { return {bytes, size}; }
};
// at is a frame offset. The payload starts at frame offset 7 with the status byte, so the block
// begins at frame offset 8. For example, offset 108 goes to payload index 101, which is block byte
// 100, the start of parameter 30.
Answer ParameterAnswer(std::uint8_t address, std::size_t at, std::vector<std::uint8_t> patch) {
    std::vector<std::uint8_t> payload(1 + kParameterBlockSize, 0);  // status 0, the block
    std::copy(patch.begin(), patch.end(), payload.begin() + static_cast<long>(at - 7));
    Answer a;
    a.size = protocol::BuildFrame(a.bytes, address, 0x95, payload);
    return a;
}

TEST(ParameterReadResponse, valuesAtTheirFrameOffsetsWithTheirSign) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::size_t number;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"discharge protection current, int32", 108, {0x80, 0xC7, 0xFE, 0xFF}, 30, -80000},
        {"charge low-temperature protection, int16", 132, {0xEC, 0xFF}, 41, -20},
        {"cell over-voltage alarm 0xFFFF, uint16", 56, {0xFF, 0xFF}, 13, 65535},
        {"last cell under-voltage value 0xFFFF, uint16", 86, {0xFF, 0xFF}, 24, 65535},
        {"charge over-temperature alarm 0xFFFF, int16", 112, {0xFF, 0xFF}, 31, -1},
        {"first parameter, int32", 8, {0xC0, 0xDA, 0x00, 0x00}, 1, 56000},
        {"heater off temperature, last two bytes", 146, {0x0A, 0x00}, 48, 10},
    };
    for (const Case& c : cases) {
        for (std::uint8_t address : {0, 5}) {
            const Answer a = ParameterAnswer(address, c.offset, c.bytes);
            // A payload of 141 bytes, the status byte plus the block, makes a 149-byte frame.
            ASSERT_EQ(a.size, 149u);
            const auto decoded = DecodeParameterReadResponse(a.frame());
            ASSERT_TRUE(decoded.complete()) << c.what;
            // Every parameter but the patched one must read 0, so a value decoded from the wrong
            // offset fails here.
            for (std::size_t n = 1; n <= kParameterCount; ++n)
                EXPECT_EQ(decoded.value[n - 1], n == c.number ? c.expected : 0)
                    << c.what << ", address " << int{address} << ", parameter " << n;
        }
    }
}

TEST(ParameterReadResponse, aFrameEndingBeforeTheBlockIsNotComplete) {
    Answer a = ParameterAnswer(0, 8, {1});
    // Cutting the 149-byte frame to 140 bytes leaves the end of the block outside the frame.
    a.size = 140;
    EXPECT_FALSE(DecodeParameterReadResponse(a.frame()).complete());
}

// Each group grid row must be claimed by exactly one parameter whose unit is the grid's and whose
// group caption is set; parameters in no group grid are counted separately.
TEST(BmsParameterSet, everyGroupGridRowShowsExactlyOneParameterOfTheGridsUnit) {
    std::size_t onlyInFullGrid = 0;
    for (const GroupGridInfo& g : kGroupGrids) {
        std::vector<int> seen(g.rows, 0);
        for (const BmsParameter& p : kBmsParameterSet) {
            if (p.group != g.grid) continue;
            ASSERT_LT(p.groupRow, g.rows) << g.objectName;
            ++seen[p.groupRow];
            EXPECT_EQ(p.unit, g.unit) << "parameter " << int{p.number};
            EXPECT_FALSE(p.groupCaption.empty());
        }
        for (int count : seen) EXPECT_EQ(count, 1) << g.objectName;
    }
    for (const BmsParameter& p : kBmsParameterSet)
        if (p.group == GroupGrid::None) ++onlyInFullGrid;
    EXPECT_EQ(onlyInFullGrid, 10u) << "1..4, 25, 26, 28, 29, 47 and 48";
    // Parameter 30 sits in row 1 of the overcurrent grid.
    EXPECT_EQ(kBmsParameterSet[29].group, GroupGrid::Overcurrset);
    EXPECT_EQ(kBmsParameterSet[29].groupRow, 1);
    // Parameter 48 is the last cell of the full grid, at column 4, row 23.
    EXPECT_EQ(kBmsParameterSet[47].full.column, 4);
    EXPECT_EQ(kBmsParameterSet[47].full.row, 23);
}

}  // namespace
}  // namespace qor::bms
