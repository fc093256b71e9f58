#include "telemetry/telemetry_view_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>

namespace qor::telemetry {
namespace {

constexpr std::size_t kLampCount = 21 + 21 + 9 + 5 + 16;

constexpr std::string_view kAlarmNames[21] = {
    "S_Alarm1",  "S_Alarm2",  "S_Alarm3",  "S_Alarm4",  "S_Alarm5",  "S_Alarm6",  "S_Alarm7",
    "S_Alarm8",  "S_Alarm9",  "S_Alarm10", "S_Alarm11", "S_Alarm12", "S_Alarm13", "S_Alarm14",
    "S_Alarm15", "S_Alarm16", "S_Alarm17", "S_Alarm18", "S_Alarm19", "S_Alarm20", "S_Alarm21"};
constexpr std::string_view kProtectNames[21] = {
    "S_Protect1",  "S_Protect2",  "S_Protect3",  "S_Protect4",  "S_Protect5",  "S_Protect6",
    "S_Protect7",  "S_Protect8",  "S_Protect9",  "S_Protect10", "S_Protect11", "S_Protect12",
    "S_Protect13", "S_Protect14", "S_Protect15", "S_Protect16", "S_Protect17", "S_Protect18",
    "S_Protect19", "S_Protect20", "S_Protect21"};
constexpr std::string_view kFailNames[9] = {"S_Fail1", "S_Fail2", "S_Fail3", "S_Fail4", "S_Fail5",
                                            "S_Fail6", "S_Fail7", "S_Fail8", "S_Fail9"};
constexpr std::string_view kOthersNames[5] = {"S_Heater", "S_ChgFullT", "S_Adjusted_V",
                                              "S_Adjusted_C", "S_Chg_Limit"};
constexpr std::string_view kBalanceNames[16] = {
    "Bls1", "Bls2",  "Bls3",  "Bls4",  "Bls5",  "Bls6",  "Bls7",  "Bls8",
    "Bls9", "Bls10", "Bls11", "Bls12", "Bls13", "Bls14", "Bls15", "Bls16"};

constexpr std::array<LampRule, kLampCount> MakeRules() {
    std::array<LampRule, kLampCount> rules{};
    std::size_t n = 0;
    // S_AlarmK and S_ProtectK show bit K-1; the rows of the pack and charge short-circuit
    // bits (3 and 13) are hidden and always OK, as are S_Alarm18..21 and S_Protect21.
    for (int k = 1; k <= 21; ++k) {
        const bool alwaysOk = k == 4 || k == 14 || k >= 18;
        rules[n++] = {kAlarmNames[k - 1], StatusWord::Alarm,
                      static_cast<std::int8_t>(alwaysOk ? -1 : k - 1), kLampAlarm, kLampOk};
    }
    for (int k = 1; k <= 21; ++k) {
        const bool alwaysOk = k == 4 || k == 14 || k == 21;
        rules[n++] = {kProtectNames[k - 1], StatusWord::Protection,
                      static_cast<std::int8_t>(alwaysOk ? -1 : k - 1), kLampFault, kLampOk};
    }
    for (int k = 1; k <= 9; ++k)
        rules[n++] = {kFailNames[k - 1], StatusWord::Fail, static_cast<std::int8_t>(k - 1),
                      kLampFault, kLampOk};
    for (int k = 1; k <= 5; ++k)
        rules[n++] = {kOthersNames[k - 1], StatusWord::Others, static_cast<std::int8_t>(k - 1),
                      kLampInfoOn, kLampInfoOff};
    for (int k = 1; k <= 16; ++k)
        rules[n++] = {kBalanceNames[k - 1], StatusWord::Balance, static_cast<std::int8_t>(k - 1),
                      kLampInfoOn, kLampInfoOff};
    return rules;
}

constexpr std::array<LampRule, kLampCount> kRules = MakeRules();

}  // namespace

std::span<const LampRule> StatusLampRules() noexcept {
    return kRules;
}

const LampRule* FindLampRule(std::string_view name) noexcept {
    const auto it = std::find_if(kRules.begin(), kRules.end(),
                                 [name](const LampRule& r) { return r.name == name; });
    return it == kRules.end() ? nullptr : &*it;
}

std::uint32_t StatusWordValue(const ModuleTelemetry& t, StatusWord word) noexcept {
    switch (word) {
        case StatusWord::Others:
            return t.Others;
        case StatusWord::Alarm:
            return t.Alarm;
        case StatusWord::Protection:
            return t.Protection;
        case StatusWord::Fail:
            return t.Fail;
        case StatusWord::Balance:
            return t.Balance;
    }
    return 0;
}

Rgb LampColour(const LampRule& rule, std::uint32_t wordValue) noexcept {
    if (rule.bit < 0) return kLampOk;
    return (wordValue >> rule.bit) & 1u ? rule.on : rule.off;
}

BatteryStateColours StateColours(std::uint16_t battState) noexcept {
    BatteryStateColours c;
    Rgb gauge{};
    switch (battState) {
        case 0:
            c.idle = gauge = kStateIdle;
            break;
        case 1:
            c.charge = gauge = kStateCharge;
            break;
        case 2:
            c.discharge = gauge = kStateDischarge;
            break;
        case 4:
            c.full = gauge = kStateFull;
            break;
        default:
            c.runState = {kWhite, false};
            c.positive = {{}, true};
            return c;
    }
    c.runState = c.positive = {gauge, false};
    return c;
}

void ApplyAlarmToGauges(BatteryStateColours& colours, std::uint32_t alarm) noexcept {
    if (alarm != 0) colours.runState = colours.positive = {kLampAlarm, false};
}

void ApplyFaultToGauges(BatteryStateColours& colours, std::uint32_t word) noexcept {
    if (word != 0) colours.runState = colours.positive = {kLampFault, false};
}

BatteryStateColours BatteryColours(const ModuleTelemetry& t) noexcept {
    BatteryStateColours c = StateColours(t.BattState);
    ApplyAlarmToGauges(c, t.Alarm);
    ApplyFaultToGauges(c, t.Protection);
    ApplyFaultToGauges(c, t.Fail);
    return c;
}

int AutoQueryIntervalMs(std::string_view text) noexcept {
    constexpr int kFallbackMs = kAutoQueryFallbackSeconds * 1000;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return kFallbackMs;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc{} || end != text.data() + text.size()) return kFallbackMs;
    const long long seconds =
        negative ? -static_cast<long long>(std::min<std::uint64_t>(magnitude, 1ull << 40))
                 : static_cast<long long>(std::min<std::uint64_t>(magnitude, 1ull << 40));
    if (seconds < INT_MIN || seconds > INT_MAX) return kFallbackMs;  // not a 32-bit integer
    return static_cast<int>(std::clamp<long long>(seconds * 1000, INT_MIN, INT_MAX));
}

}  // namespace qor::telemetry
