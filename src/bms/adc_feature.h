// The ADC feature: the page "    ADC参数    " (TS_TADC), the single read (0x04), the periodic
// reading with Timer2 and its lock on other controls, the 0x84 answer into the grids and,
// while the periodic reading runs, into the dated ADC log.
#pragma once

#include "widgets/host.h"

namespace qor::bms {

widgets::FeaturePages MakeAdcFeature(widgets::Host& host);

}  // namespace qor::bms
