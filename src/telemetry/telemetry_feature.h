// The telemetry feature: the pages "   遥测    " (TS_TSBS) and "    自动查询    "
// (TS_AutoQuery), the telemetry service on the session and the binder between them.
#pragma once

#include "widgets/host.h"

namespace qor::telemetry {

widgets::FeaturePages MakeTelemetryFeature(widgets::Host& host);

}  // namespace qor::telemetry
