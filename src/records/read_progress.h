// How far a record stream (history, recent history, auto-saved records) has come, as the
// command line and the window's status bar both tell it: the records received of the total
// and, once a few have arrived, the rate and the time left; after a pause without a record,
// that the module is awaited. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/tr_text.h"

namespace qor::records {

// The rate and the time left are told from this many records on: fewer say little of the
// pace.
inline constexpr std::size_t kRecordsForRate = 3;
// A read that received nothing for this long is told as waiting for the module.
inline constexpr std::int64_t kReadSilenceMs = 5000;

struct ReadProgress {
    std::size_t records = 0;  // received so far
    std::size_t total = 0;    // the transfer's T; 0 until its first frame tells it
    bool estimated = false;   // perSecond and secondsLeft hold
    double perSecond = 0;
    double secondsLeft = 0;
    bool waiting = false;  // nothing arrived for kReadSilenceMs
};

// `records` of `total` arrived `elapsedMs` after the request went out, the last of them
// `silentMs` ago (since the request while none arrived).
ReadProgress EstimateReadProgress(std::size_t records, std::size_t total, std::int64_t elapsedMs,
                                  std::int64_t silentMs);

// The line telling `p`: a marked text and the whole numbers that fill its %1, %2, ...
struct ReadProgressLine {
    TrText text;
    std::vector<long long> numbers;
};
ReadProgressLine DescribeReadProgress(const ReadProgress& p);

}  // namespace qor::records
