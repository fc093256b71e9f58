#include "bms/kb_block.h"

#include <gtest/gtest.h>

namespace qor::bms {
namespace {

KbBlock Numbered() {
    KbBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    return block;
}

TEST(KbBlock, shortFormLeavesOutTheSmallCurrentSegment) {
    const KbBlock block = Numbered();
    const auto longForm = EncodeKbBlock(block, true);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end()), longForm);
    const auto shortForm = EncodeKbBlock(block, false);
    ASSERT_EQ(shortForm.size(), kKbBlockShortSize);
    EXPECT_EQ(shortForm[41], 42);  // byte 41 of the block
    EXPECT_EQ(shortForm[42], 51);  // then byte 50
    EXPECT_EQ(shortForm.back(), 66);
}

TEST(KbBlock, mergeTakesEitherFormAndRefusesAnyOtherSize) {
    struct Case {
        const char* what;
        std::size_t size;
        bool taken;
    };
    const Case cases[] = {
        {"long form", kKbBlockLongSize, true},
        {"short form", kKbBlockShortSize, true},
        {"one byte short", kKbBlockLongSize - 1, false},
        {"one byte long", kKbBlockLongSize + 1, false},
        {"short form minus one", kKbBlockShortSize - 1, false},
        {"empty", 0, false},
    };
    for (const Case& c : cases) {
        KbBlock block = Numbered();
        const std::vector<std::uint8_t> written(c.size, 0xA0);
        EXPECT_EQ(MergeKbBlock(written, block), c.taken) << c.what;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const bool segment = i >= kKbCommonBytes && i < kKbCommonBytes + kKbSegmentBytes;
            const bool replaced = c.taken && (c.size == kKbBlockLongSize || !segment);
            EXPECT_EQ(block[i], replaced ? 0xA0 : i + 1) << c.what << ", byte " << i;
        }
    }
}

TEST(KbBlock, shortFormWrittenBackRestoresTheBlockAroundTheSegment) {
    const KbBlock original = Numbered();
    KbBlock block{};
    ASSERT_TRUE(MergeKbBlock(EncodeKbBlock(original, false), block));
    for (std::size_t i = 0; i < block.size(); ++i) {
        const bool segment = i >= kKbCommonBytes && i < kKbCommonBytes + kKbSegmentBytes;
        EXPECT_EQ(block[i], segment ? 0 : original[i]) << i;
    }
}

}  // namespace
}  // namespace qor::bms
