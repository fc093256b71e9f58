/*
 * Checks that a RunHistory of four signed values encodes as four little-endian 32-bit words in
 * field order, decodes back, and that a short buffer decodes partially.
 */
#include "records/run_history.h"

#include <gtest/gtest.h>

namespace qor::records {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RunHistory, fourSignedWordsInOrderReadBackAndACutIsReported) {
    const RunHistory history{5230, 17, 42, -1};
    const Bytes bytes = EncodeRunHistory(history);
    // 5230 is 0x146E, so its word is 6E 14 00 00, and -1 fills all four of its bytes with FF.
    EXPECT_EQ(bytes, (Bytes{0x6E, 0x14, 0, 0, 17, 0, 0, 0, 42, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeRunHistory(bytes).value, history);
    EXPECT_EQ(RunHistoryFields()[3].name, "lastExitReason");

    // Twelve bytes hold only three words, so the fourth value reads as 0 and complete() is false.
    const auto cut = DecodeRunHistory(std::span(bytes).first(12));
    EXPECT_FALSE(cut.complete());
    EXPECT_EQ(cut.value[2], 42);
    EXPECT_EQ(cut.value[3], 0);
}

}  // namespace
}  // namespace qor::records
