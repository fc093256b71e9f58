// The parameters feature: the page "遥调" (TS_TBMS), the parameter read (0x15, answered by
// 0x95 from any bus address), the defaults of the edition from BMSAdjust.ini, and clearing.
#pragma once

#include "widgets/host.h"

namespace qor::bms {

widgets::FeaturePages MakeParametersFeature(widgets::Host& host);

}  // namespace qor::bms
