// What the telemetry page shows for a record, without widgets: the colour of every lamp,
// the battery-state lamps and gauge colours, and the automatic-query interval.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/colours.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

using common::Rgb;

inline constexpr Rgb kLampUnset{192, 192, 192};  // every lamp before the first answer
inline constexpr Rgb kLampOk{0, 255, 128};
inline constexpr Rgb kLampAlarm{255, 208, 255};
inline constexpr Rgb kLampFault = common::kFailureRgb;  // protection and failure
inline constexpr Rgb kLampInfoOff{180, 210, 241};
inline constexpr Rgb kLampInfoOn{0, 255, 128};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kGaugeFore{0, 255, 0};

inline constexpr Rgb kStateCharge{141, 217, 128};
inline constexpr Rgb kStateDischarge{170, 255, 255};
inline constexpr Rgb kStateFull{0, 255, 128};
inline constexpr Rgb kStateIdle{180, 210, 241};

enum class StatusWord : std::uint8_t { Others, Alarm, Protection, Fail, Balance };

// A lamp driven by one bit of a status word; bit < 0 marks a lamp painted OK on every
// answer whatever the bits.
struct LampRule {
    std::string_view name;  // objectName of the lamp
    StatusWord word;
    std::int8_t bit;
    Rgb on;
    Rgb off;
};

// Every lamp that a status word paints: S_Alarm1..21, S_Protect1..21, S_Fail1..9, the five
// Others lamps and Bls1..Bls16.
std::span<const LampRule> StatusLampRules() noexcept;
const LampRule* FindLampRule(std::string_view name) noexcept;

std::uint32_t StatusWordValue(const ModuleTelemetry& t, StatusWord word) noexcept;
Rgb LampColour(const LampRule& rule, std::uint32_t wordValue) noexcept;
inline Rgb LampColour(const LampRule& rule, const ModuleTelemetry& t) noexcept {
    return LampColour(rule, StatusWordValue(t, rule.word));
}

// A gauge back colour; `paletteLight` stands for the system's 3-D light colour.
struct GaugeBack {
    Rgb rgb{};
    bool paletteLight = false;
    friend constexpr bool operator==(GaugeBack, GaugeBack) = default;
};

struct BatteryStateColours {
    Rgb charge = kLampUnset;     // S_ChgStatus
    Rgb discharge = kLampUnset;  // S_DisStatus
    Rgb full = kLampUnset;       // S_FullStatus
    Rgb idle = kLampUnset;       // S_IdleStatus
    GaugeBack runState;          // TSBS_BatRunState back colour
    GaugeBack positive;          // BatPositiveCG back colour
};

// The four state lamps and both gauges for a BattState (0 idle, 1 charging, 2 discharging,
// 4 full; any other value lights no lamp, the run-state gauge white and the terminal gauge
// the palette's light colour).
BatteryStateColours StateColours(std::uint16_t battState) noexcept;
// Alarm != 0 turns both gauges alarm-coloured.
void ApplyAlarmToGauges(BatteryStateColours& colours, std::uint32_t alarm) noexcept;
// A non-zero protection or failure word turns both gauges fault-coloured.
void ApplyFaultToGauges(BatteryStateColours& colours, std::uint32_t word) noexcept;
// State, then alarm, then protection and failure: the colours a whole record leaves.
BatteryStateColours BatteryColours(const ModuleTelemetry& t) noexcept;

// The automatic-query timer.
inline constexpr int kAutoQueryFirstIntervalMs = 500;  // until the first tick sets one
inline constexpr int kAutoQueryFallbackSeconds = 10;
// Interval for the text of the period box: the whole number in it times 1000 ms, or 10 s when
// the text is not a whole number (leading blanks and a sign allowed, nothing after the
// digits). Zero or below means the timer stops; large values are held at the largest
// interval a timer takes.
int AutoQueryIntervalMs(std::string_view text) noexcept;

}  // namespace qor::telemetry
