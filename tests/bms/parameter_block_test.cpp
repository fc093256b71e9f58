#include "bms/parameter_block.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qor::bms {
namespace {

TEST(Parameters, blockHoldsEachValueAtItsWidthAndSign) {
    std::array<std::int32_t, kParameterCount> values{};
    for (std::size_t i = 0; i < kParameterCount; ++i) values[i] = static_cast<std::int32_t>(i + 1);
    values[0] = -70000;    // int32
    values[12] = 65535;    // uint16
    values[29] = -110000;  // int32, last of the currents
    values[30] = -20;      // int16, first temperature
    values[47] = -32768;   // int16, last
    const auto block = EncodeParameters(values);
    EXPECT_EQ(block[12 * 4], 0xFF);  // parameter 13 starts right after twelve int32
    EXPECT_EQ(block[12 * 4 + 1], 0xFF);
    EXPECT_EQ(block[138], 0x00);  // parameter 48 at the last two bytes
    EXPECT_EQ(block[139], 0x80);
    EXPECT_EQ(DecodeParameters(block).value, values);
}

// The rows of the table follow the widths: each starts where the one before ends.
TEST(Parameters, tableRowsFollowTheWidthsWithoutGapsAndNameP1ToP48) {
    const auto rows = ParameterFields();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].offset, offset) << i;
        EXPECT_EQ(protocol::FieldWidth(rows[i].type), ParameterWidthOf(i).bytes) << i;
        EXPECT_EQ(rows[i].name, "P" + std::to_string(i + 1));
        offset += ParameterWidthOf(i).bytes;
    }
    EXPECT_EQ(offset, kParameterBlockSize);
}

TEST(Parameters, unsignedSixteenBitValuesReadBackPositiveSignedOnesNegative) {
    std::array<std::uint8_t, kParameterBlockSize> block{};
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
    const auto cut = DecodeParameters(std::span(block).first(kParameterBlockSize - 2));
    EXPECT_FALSE(cut.complete());
    EXPECT_EQ(cut.value[46], 47);
    EXPECT_EQ(cut.value[47], 0);
    EXPECT_FALSE(DecodeParameters({}).ok);
    // A block behind a status byte, read where it starts.
    std::vector<std::uint8_t> answer{0x00};
    answer.insert(answer.end(), block.begin(), block.end());
    const auto behindStatus = DecodeParameters(answer, 1);
    EXPECT_TRUE(behindStatus.complete());
    EXPECT_EQ(behindStatus.value, values);
}

}  // namespace
}  // namespace qor::bms
