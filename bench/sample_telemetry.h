// One plausible telemetry record for the benchmarks of what takes records (the stores, the
// monitors): 16 cells around 3.24 V, discharging, an alarm bit set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telemetry/module_telemetry.h"

namespace qor::bench {

inline telemetry::ModuleTelemetry SampleTelemetry() {
    telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.BATT = 51900;
    for (std::size_t k = 0; k < t.V.size(); ++k) t.V[k] = static_cast<std::uint16_t>(3240 + k);
    t.I = -1500;
    for (std::size_t k = 0; k < t.T.size(); ++k) t.T[k] = static_cast<std::int16_t>(25 + k);
    t.Alarm = 0x80000000u;
    t.BattState = 2;
    t.SOC = 87;
    t.SOCHealth = 99;
    t.DiscTimes = 321;
    t.TotalDiscSOC = 4294967295u;
    return t;
}

}  // namespace qor::bench
