#include "bms/run_history.h"

#include <gtest/gtest.h>

namespace qor::bms {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(RunHistory, fourSignedWordsInOrderReadBackAndACutIsReported) {
    const RunHistory history{5230, 17, 42, -1};
    const Bytes bytes = EncodeRunHistory(history);
    EXPECT_EQ(bytes, (Bytes{0x6E, 0x14, 0, 0, 17, 0, 0, 0, 42, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeRunHistory(bytes).value, history);
    EXPECT_EQ(RunHistoryFields()[3].name, "lastExitReason");

    const auto cut = DecodeRunHistory(std::span(bytes).first(12));
    EXPECT_FALSE(cut.complete());
    EXPECT_EQ(cut.value[2], 42);
    EXPECT_EQ(cut.value[3], 0);
}

// The reason code is compared as a whole 32-bit value: only 0..8 and 255 have texts.
TEST(RunHistory, exitReasonTextsByWholeCode) {
    struct Case {
        std::int32_t code;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "首次上电"},
        {1, "面板开关关"},
        {2, "空闲"},
        {3, "Cell 欠压"},
        {4, "Batt 欠压"},
        {5, "放电短路"},
        {6, "进入Boot 区"},
        {7, "软件复位"},
        {8, "反接"},
        {9, "多重退出/未定义"},
        {255, "异常"},
        {256 + 1, "多重退出/未定义"},  // low byte 1, but the whole value counts
        {-1, "多重退出/未定义"},       // FF FF FF FF
        {0x100 + 255, "多重退出/未定义"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExitReasonText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace qor::bms
