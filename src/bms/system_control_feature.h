// The system-control feature: the page "    系统控制    " (TS_Monitor) with its handlers and
// the answers it shows (over-current delays, rated capacity, version, clock, run history,
// serial number) and the buzzer-off box.
#pragma once

#include "widgets/host.h"

namespace qor::bms {

widgets::FeaturePages MakeSystemControlFeature(widgets::Host& host);

}  // namespace qor::bms
