/*
 * Turns status words and the battery state into lamp and gauge colours, and parses the auto-query
 * interval text. MakeRules builds the lamp rule table once, from the status-bit tables plus
 * sixteen balance lamps. Rules caches that table, and StatusLampRules and FindLampRule expose it.
 * LampColour picks a rule's colour from the word that StatusWordValue takes out of a record.
 * BatteryColours starts from the state colours; then a nonzero alarm word, then protection word,
 * then fail word each overwrite both gauge colours.
 */
#include "telemetry/telemetry_view_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <vector>

#include "telemetry/status_bits.h"

namespace qor::telemetry {
namespace {

// Balance bit k-1 drives lamp Bls<k>: the balance word has no bit table of its own.
constexpr std::array<std::string_view, kBalanceLampCount> kBalanceNames{
    "Bls1", "Bls2",  "Bls3",  "Bls4",  "Bls5",  "Bls6",  "Bls7",  "Bls8",
    "Bls9", "Bls10", "Bls11", "Bls12", "Bls13", "Bls14", "Bls15", "Bls16"};

// Every lamp of the status-bit tables, in the order of the page's columns: the alarm column
// (S_Alarm1..21), the protection column (S_Protect1..21), the failures, the other
// information and the balance lamps. A lamp that is always OK has bit -1.
std::vector<LampRule> MakeRules() {
    std::vector<LampRule> rules;
    // Lamps marked LampUse::None get no rule at all. AlwaysOk lamps get bit -1, which makes
    // LampColour return kLampOk whatever the word holds.
    auto add = [&rules](const Lamp& lamp, StatusWord word, unsigned bit, Rgb on, Rgb off) {
        if (lamp.use == LampUse::None) return;
        const auto ruleBit =
            static_cast<std::int8_t>(lamp.use == LampUse::AlwaysOk ? -1 : static_cast<int>(bit));
        rules.push_back({lamp.shape, word, ruleBit, on, off});
    };
    // The rows of bits 16..19 carry the always-OK lamps S_Alarm18..21 in the alarm column and
    // S_Protect21 after the last protection row.
    auto addAlwaysOk = [&](std::string_view prefix, StatusWord word, Rgb on) {
        // Takes every shape whose name starts with the prefix. The bit argument 0 is ignored,
        // because add turns it into -1.
        for (const std::string_view shape : AlwaysOkAlarmProtectionLamps())
            if (shape.starts_with(prefix)) add({shape, LampUse::AlwaysOk}, word, 0, on, kLampOk);
    };
    for (const StatusBit& b : AlarmProtectionBits())
        add(b.lamp, StatusWord::Alarm, b.bit, kLampAlarm, kLampOk);
    addAlwaysOk("S_Alarm", StatusWord::Alarm, kLampAlarm);
    // The same table is walked a second time: its secondLamp fields fill the protection column
    // with the fault colour. FindLampRule returns the first rule with a given name, so this order
    // decides which rule wins for a repeated name.
    for (const StatusBit& b : AlarmProtectionBits())
        add(b.secondLamp, StatusWord::Protection, b.bit, kLampFault, kLampOk);
    addAlwaysOk("S_Protect", StatusWord::Protection, kLampFault);
    for (const StatusBit& b : FailBits()) add(b.lamp, StatusWord::Fail, b.bit, kLampFault, kLampOk);
    for (const StatusBit& b : OthersBits())
        add(b.lamp, StatusWord::Others, b.bit, kLampInfoOn, kLampInfoOff);
    // Lamp index k uses bit k: Bls1 follows bit 0 and Bls16 follows bit 15.
    for (std::size_t k = 0; k < kBalanceNames.size(); ++k)
        add({kBalanceNames[k], LampUse::Shown}, StatusWord::Balance, static_cast<unsigned>(k),
            kLampInfoOn, kLampInfoOff);
    return rules;
}

const std::vector<LampRule>& Rules() {
    static const std::vector<LampRule> rules = MakeRules();
    return rules;
}

}  // namespace

std::span<const LampRule> StatusLampRules() noexcept {
    return Rules();
}

const LampRule* FindLampRule(std::string_view name) noexcept {
    const auto& rules = Rules();
    const auto it = std::find_if(rules.begin(), rules.end(),
                                 [name](const LampRule& r) { return r.name == name; });
    return it == rules.end() ? nullptr : &*it;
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
    // This is reached only for a value outside the enumerators. It returns 0, so every bit-driven
    // lamp of that word shows its off colour.
    return 0;
}

Rgb LampColour(const LampRule& rule, std::uint32_t wordValue) noexcept {
    if (rule.bit < 0) return kLampOk;
    // Example: bit 3 with word 0x08 gives (0x08>>3)&1 = 1, so the on colour is used; with word
    // 0x10 the off colour is used.
    return (wordValue >> rule.bit) & 1u ? rule.on : rule.off;
}

BatteryStateColours StateColours(std::uint16_t battState) noexcept {
    BatteryStateColours c;
    Rgb gauge{};
    // Only states 0, 1, 2 and 4 set one of the four state colours and colour both gauges with it.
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
            // Any other state, such as 3, leaves all four state colours at their defaults. It
            // paints the run-state gauge white and gives the positive gauge a default colour with
            // its flag set to true.
            c.runState = {kWhite, false};
            c.positive = {{}, true};
            return c;
    }
    c.runState = c.positive = {gauge, false};
    return c;
}

void ApplyAlarmToGauges(BatteryStateColours& colours, std::uint32_t alarm) noexcept {
    // Overwrites both gauges whatever the state, including the unknown-state case.
    if (alarm != 0) colours.runState = colours.positive = {kLampAlarm, false};
}

void ApplyFaultToGauges(BatteryStateColours& colours, std::uint32_t word) noexcept {
    if (word != 0) colours.runState = colours.positive = {kLampFault, false};
}

BatteryStateColours BatteryColours(const ModuleTelemetry& t) noexcept {
    BatteryStateColours c = StateColours(t.BattState);
    ApplyAlarmToGauges(c, t.Alarm);
    // Order matters: the fault passes run after the alarm pass. With Alarm=1 and Fail=1, both
    // gauges end up kLampFault.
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
    // A digit string too long for 64 bits fails here with result_out_of_range and gives the
    // fallback.
    if (ec != std::errc{} || end != text.data() + text.size()) return kFallbackMs;
    // The magnitude is capped at 2^40 before the sign is applied, so the cast to long long can
    // never overflow.
    const long long seconds =
        negative ? -static_cast<long long>(std::min<std::uint64_t>(magnitude, 1ull << 40))
                 : static_cast<long long>(std::min<std::uint64_t>(magnitude, 1ull << 40));
    if (seconds < INT_MIN || seconds > INT_MAX) return kFallbackMs;  // not a 32-bit integer
    // Seconds within int range can still overflow as milliseconds. For example, "3000000" is 3e9
    // ms, which is clamped to INT_MAX.
    return static_cast<int>(std::clamp<long long>(seconds * 1000, INT_MIN, INT_MAX));
}

}  // namespace qor::telemetry
