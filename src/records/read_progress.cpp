/*
 * Turns a record stream's counters into a ReadProgress, then that into a marked text and the
 * numbers for its placeholders; callers pass EstimateReadProgress's result to
 * DescribeReadProgress.
 */
#include "records/read_progress.h"

#include <algorithm>

namespace qor::records {

ReadProgress EstimateReadProgress(std::size_t records, std::size_t total, std::int64_t elapsedMs,
                                  std::int64_t silentMs) {
    ReadProgress p;
    p.records = records;
    p.total = total;
    // Set however many records arrived, so a pause can be shown before any record and in
    // mid-transfer alike.
    p.waiting = silentMs >= kReadSilenceMs;
    if (records >= kRecordsForRate && elapsedMs > 0) {
        p.estimated = true;
        p.perSecond = static_cast<double>(records) * 1000.0 / static_cast<double>(elapsedMs);
        // The min keeps the unsigned subtraction from wrapping when more records than T arrived.
        // For example, 10 of 40 records after 2000 ms gives 5 per second and 30 / 5 = 6 s left.
        p.secondsLeft = static_cast<double>(total - std::min(records, total)) / p.perSecond;
    }
    return p;
}

ReadProgressLine DescribeReadProgress(const ReadProgress& p) {
    const auto records = static_cast<long long>(p.records);
    const auto total = static_cast<long long>(p.total);
    // No total and no record yet means there are no numbers to show.
    if (p.total == 0 && p.records == 0) {
        if (p.waiting) return {QOR_TEXT("records", "正在等待模块发送记录…"), {}};
        return {QOR_TEXT("records", "正在读取记录…"), {}};
    }
    if (p.waiting)
        return {QOR_TEXT("records", "%1 / %2 条记录，正在等待模块发送记录…"), {records, total}};
    if (!p.estimated) return {QOR_TEXT("records", "%1 / %2 条记录"), {records, total}};
    // The casts cut the rate and the seconds toward zero, so 4.9 per second reads as 4.
    return {QOR_TEXT("records", "%1 / %2 条记录，每秒 %3 条，还剩 %4 s"),
            {records, total, static_cast<long long>(p.perSecond),
             static_cast<long long>(p.secondsLeft)}};
}

}  // namespace qor::records
