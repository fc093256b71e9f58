// The progress of a record stream as the command line and the status bar tell it.
#include "records/read_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::records {
namespace {

std::string Filled(const ReadProgressLine& line) {
    std::string text = line.text.source;
    for (std::size_t i = 0; i < line.numbers.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        text.replace(text.find(mark), mark.size(), std::to_string(line.numbers[i]));
    }
    return text;
}

TEST(ReadProgress, tellsRecordsOfTotalThenRateAndTimeLeftThenWaiting) {
    const struct {
        std::size_t records;
        std::size_t total;
        std::int64_t elapsedMs;
        std::int64_t silentMs;
        const char* shown;
    } cases[] = {
        {0, 0, 10, 10, "正在读取记录…"},
        {0, 0, 5000, 5000, "正在等待模块发送记录…"},
        // The first frame's records came together: no rate from them.
        {2, 12, 400, 0, "2 / 12 条记录"},
        // The command line's example: 5 of 12 after 0.45 s.
        {5, 12, 450, 0, "5 / 12 条记录，每秒 11 条，还剩 0 s"},
        {10, 1000, 2000, 100, "10 / 1000 条记录，每秒 5 条，还剩 198 s"},
        {12, 12, 1100, 0, "12 / 12 条记录，每秒 10 条，还剩 0 s"},
        // More records than the total said (a module that miscounts): nothing left, not less.
        {15, 12, 1000, 0, "15 / 12 条记录，每秒 15 条，还剩 0 s"},
        {5, 12, 450, 4999, "5 / 12 条记录，每秒 11 条，还剩 0 s"},
        {5, 12, 5450, 5000, "5 / 12 条记录，正在等待模块发送记录…"},
        // A clock that has not moved gives no rate rather than a division by zero.
        {5, 12, 0, 0, "5 / 12 条记录"},
    };
    for (const auto& c : cases) {
        const ReadProgress p = EstimateReadProgress(c.records, c.total, c.elapsedMs, c.silentMs);
        const ReadProgressLine line = DescribeReadProgress(p);
        EXPECT_STREQ(line.text.context, "records");
        EXPECT_EQ(Filled(line), c.shown)
            << c.records << " of " << c.total << " after " << c.elapsedMs << " ms";
    }
}

TEST(ReadProgress, rateAndTimeLeftFromTheRecordsSoFar) {
    const ReadProgress p = EstimateReadProgress(30, 120, 3000, 0);
    ASSERT_TRUE(p.estimated);
    EXPECT_DOUBLE_EQ(p.perSecond, 10.0);
    EXPECT_DOUBLE_EQ(p.secondsLeft, 9.0);
    EXPECT_FALSE(p.waiting);
    EXPECT_FALSE(EstimateReadProgress(kRecordsForRate - 1, 120, 3000, 0).estimated);
    EXPECT_TRUE(EstimateReadProgress(1, 120, 3000, kReadSilenceMs).waiting);
}

}  // namespace
}  // namespace qor::records
