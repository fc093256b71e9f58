// The calibration feature: the page "    校准模块    " (TS_Adjust), the K/B read (0x07,
// answered by 0x87 in the long or the short form), the voltage and current sampling through
// the telemetry query, the voltage K and current fits, the K/B write (0x08), .kb files on
// TB_Save / TB_Load, and the measured currents pre-filled from BMSAdjust.ini at start-up and
// whenever the edition changes.
#pragma once

#include "widgets/host.h"

namespace qor::bms {

widgets::FeaturePages MakeCalibrationFeature(widgets::Host& host);

}  // namespace qor::bms
