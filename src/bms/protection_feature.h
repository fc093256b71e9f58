// The protection-settings feature: the acknowledgements of the charge current-limit loop
// (0xA7 on, 0xA8 off) and the rated-capacity group that only the discrete BMS edition shows.
// Its controls live on the page "    系统控制    ".
#pragma once

#include "widgets/host.h"

namespace qor::bms {

widgets::FeaturePages MakeProtectionFeature(widgets::Host& host);

}  // namespace qor::bms
