// The on-device records feature: the pages "历史告警" (TS_HisAlarm) and "自动保存TSBS数据"
// (TS_AutoTSBSData), the recent-records dialog, the record streams 0x99 / 0xAD and 0xA1
// shown as they arrive, their CSV files and the erasures.
#pragma once

#include <cstddef>
#include <functional>

#include "widgets/host.h"

namespace qor::records {

// The progress of the record transfer under way, for whoever shows it (the window's status
// bar): the feature offers it through Host::provide, the window sets the callbacks. `started`
// when a read's request went out, `advanced` after each frame with the records received so
// far of the transfer's total, `ended` when its last frame arrived.
struct ReadProgressSink {
    std::function<void()> started;
    std::function<void(std::size_t records, std::size_t total)> advanced;
    std::function<void()> ended;
};

widgets::FeaturePages MakeRecordsFeature(widgets::Host& host);

}  // namespace qor::records
