// The on-device records feature: the pages "历史告警" (TS_HisAlarm) and "自动保存TSBS数据"
// (TS_AutoTSBSData), the recent-records dialog, the record streams 0x99 / 0xAD and 0xA1
// shown as they arrive, their CSV files and the erasures.
#pragma once

#include "widgets/host.h"

namespace qor::records {

widgets::FeaturePages MakeRecordsFeature(widgets::Host& host);

}  // namespace qor::records
