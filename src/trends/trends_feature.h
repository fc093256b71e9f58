// The trend feature: the page "    曲线图显示   " (TS_Trend) over the automatic-query sample
// store that the telemetry feature offers.
#pragma once

#include "widgets/host.h"

namespace qor::trends {

widgets::FeaturePages MakeTrendsFeature(widgets::Host& host);

}  // namespace qor::trends
