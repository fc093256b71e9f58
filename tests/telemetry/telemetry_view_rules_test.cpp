// The pure view rules: lamp colours, battery-state colours and the query interval.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <set>
#include <string>

#include "telemetry/status_bits.h"
#include "telemetry/telemetry_view_rules.h"

namespace qor::telemetry {
namespace {

// One lamp, one status word and the colour that lamp must take for that word.
struct LampCase {
    const char* lamp;
    std::uint32_t word;
    Rgb expected;
};

// gtest uses this to name a failing parameter in its output.
void PrintTo(const LampCase& c, std::ostream* os) {
    *os << c.lamp << " word 0x" << std::hex << c.word;
}

class LampColourTest : public testing::TestWithParam<LampCase> {};

TEST_P(LampColourTest, lampFollowsItsBit) {
    const LampCase& c = GetParam();
    // FindLampRule returns nullptr for unknown names, and the ASSERT stops before the dereference.
    const LampRule* rule = FindLampRule(c.lamp);
    ASSERT_NE(rule, nullptr) << c.lamp;
    EXPECT_EQ(LampColour(*rule, c.word), c.expected) << c.lamp << " word " << c.word;
}

// Bits count from 0 and lamps from 1: S_Alarm3 reads 0x4 (bit 2) and S_Protect20 reads 0x80000
// (bit 19). Each lamp reads its own bit only, so S_Protect20 stays OK for 0x100000 and S_Fail9
// stays OK for 0xFF, which has all bits below its bit 8 set.
INSTANTIATE_TEST_SUITE_P(
    StatusWords, LampColourTest,
    testing::Values(
        LampCase{"S_Alarm1", 0x1, kLampAlarm}, LampCase{"S_Alarm1", 0x2, kLampOk},
        LampCase{"S_Alarm3", 0x4, kLampAlarm}, LampCase{"S_Alarm16", 0x8000, kLampAlarm},
        LampCase{"S_Alarm17", 0x10000, kLampAlarm},
        // Hidden rows and the extra alarm lamps stay OK whatever the bits.
        LampCase{"S_Alarm4", 0xFFFFFFFF, kLampOk}, LampCase{"S_Alarm14", 0xFFFFFFFF, kLampOk},
        LampCase{"S_Alarm18", 0xFFFFFFFF, kLampOk}, LampCase{"S_Alarm21", 0xFFFFFFFF, kLampOk},
        LampCase{"S_Protect4", 0xFFFFFFFF, kLampOk}, LampCase{"S_Protect14", 0xFFFFFFFF, kLampOk},
        LampCase{"S_Protect21", 0xFFFFFFFF, kLampOk}, LampCase{"S_Protect1", 0x1, kLampFault},
        LampCase{"S_Protect17", 0x10000, kLampFault}, LampCase{"S_Protect20", 0x80000, kLampFault},
        LampCase{"S_Protect20", 0x100000, kLampOk}, LampCase{"S_Fail1", 0x1, kLampFault},
        LampCase{"S_Fail9", 0x100, kLampFault}, LampCase{"S_Fail9", 0xFF, kLampOk},
        LampCase{"S_Heater", 0x1, kLampInfoOn}, LampCase{"S_Heater", 0x0, kLampInfoOff},
        LampCase{"S_Adjusted_V", 0x4, kLampInfoOn}, LampCase{"S_Chg_Limit", 0x10, kLampInfoOn},
        LampCase{"S_Chg_Limit", 0x8, kLampInfoOff}, LampCase{"Bls1", 0x1, kLampInfoOn},
        LampCase{"Bls2", 0x1, kLampInfoOff}, LampCase{"Bls16", 0x8000, kLampInfoOn},
        LampCase{"Bls16", 0x10000, kLampInfoOff}));

// This overload takes the whole record and picks the word for each lamp. Only Alarm is set, so the
// protection, fail, heater and balance lamps read zero words.
TEST(LampRules, lampsReadTheirOwnStatusWord) {
    ModuleTelemetry t;
    t.Alarm = 0x1;
    EXPECT_EQ(LampColour(*FindLampRule("S_Alarm1"), t), kLampAlarm);
    EXPECT_EQ(LampColour(*FindLampRule("S_Protect1"), t), kLampOk);
    EXPECT_EQ(LampColour(*FindLampRule("S_Fail1"), t), kLampOk);
    EXPECT_EQ(LampColour(*FindLampRule("S_Heater"), t), kLampInfoOff);
    EXPECT_EQ(LampColour(*FindLampRule("Bls1"), t), kLampInfoOff);
}

// The lamps the status-bit tables name must all have a colour rule, and the lamps the tables
// mark always-OK must be always-OK here too.
TEST(LampRules, everyTableLampHasAMatchingRule) {
    // Collects every lamp name found in the bit tables, the always-OK list and Bls1 to Bls16, for
    // comparison with the rule list at the end.
    std::set<std::string> tableLamps;
    const auto check = [&](const Lamp& lamp) {
        // Table entries marked None have no lamp.
        if (lamp.use == LampUse::None) return;
        tableLamps.insert(std::string(lamp.shape));
        const LampRule* rule = FindLampRule(lamp.shape);
        ASSERT_NE(rule, nullptr) << lamp.shape;
        // A rule's negative bit must line up exactly with the table marking that lamp always OK.
        EXPECT_EQ(rule->bit < 0, lamp.use == LampUse::AlwaysOk) << lamp.shape;
    };
    for (const StatusBit& b : AlarmProtectionBits()) {
        check(b.lamp);
        check(b.secondLamp);
        // Lamps driven by a bit must use the same bit in both the table and the rule; both lamps
        // of an entry are checked.
        if (b.lamp.use != LampUse::None && b.lamp.use != LampUse::AlwaysOk) {
            EXPECT_EQ(FindLampRule(b.lamp.shape)->bit, b.bit) << b.lamp.shape;
        }
        if (b.secondLamp.use != LampUse::None && b.secondLamp.use != LampUse::AlwaysOk) {
            EXPECT_EQ(FindLampRule(b.secondLamp.shape)->bit, b.bit) << b.secondLamp.shape;
        }
    }
    for (const StatusBit& b : FailBits()) check(b.lamp);
    for (const StatusBit& b : OthersBits()) check(b.lamp);
    for (const std::string_view name : AlwaysOkAlarmProtectionLamps()) {
        tableLamps.insert(std::string(name));
        ASSERT_NE(FindLampRule(name), nullptr) << name;
        EXPECT_LT(FindLampRule(name)->bit, 0) << name;
    }
    // The balance lamps appear in no bit table, so they are added by name.
    for (int k = 1; k <= 16; ++k) tableLamps.insert("Bls" + std::to_string(k));
    std::set<std::string> ruleLamps;
    for (const LampRule& r : StatusLampRules()) ruleLamps.insert(std::string(r.name));
    // Set equality means no rule lacks a table entry and no table lamp lacks a rule.
    EXPECT_EQ(ruleLamps, tableLamps);
}

struct BatteryCase {
    const char* what;
    std::uint16_t battState;
    std::uint32_t alarm, protection, fail;
    Rgb charge, discharge, full, idle;
    GaugeBack gauges;    // TSBS_BatRunState
    GaugeBack positive;  // BatPositiveCG
};

void PrintTo(const BatteryCase& c, std::ostream* os) {
    *os << c.what;
}

class BatteryColourTest : public testing::TestWithParam<BatteryCase> {};

// Only the lamp of the current state takes its state colour. Both gauges take the state colour
// unless a failure or protection bit is set (fault colour) or, failing that, an alarm bit is set
// (alarm colour).
TEST_P(BatteryColourTest, stateThenAlarmThenFault) {
    const BatteryCase& c = GetParam();
    ModuleTelemetry t;
    t.BattState = c.battState;
    t.Alarm = c.alarm;
    t.Protection = c.protection;
    t.Fail = c.fail;
    const BatteryStateColours colours = BatteryColours(t);
    EXPECT_EQ(colours.charge, c.charge) << c.what;
    EXPECT_EQ(colours.discharge, c.discharge) << c.what;
    EXPECT_EQ(colours.full, c.full) << c.what;
    EXPECT_EQ(colours.idle, c.idle) << c.what;
    EXPECT_EQ(colours.runState, c.gauges) << c.what;
    EXPECT_EQ(colours.positive, c.positive) << c.what;
}

// S names the unlit lamp colour. G builds a gauge back with its flag false; a true flag, as in the
// unknown-state case, means the palette's Light colour is used instead.
constexpr Rgb S = kLampUnset;
constexpr GaugeBack G(Rgb rgb) {
    return {rgb, false};
}

// The cases cover state codes 0 idle, 1 charge, 2 discharge and 4 full, with 3 and 0xFFFF unknown.
// Alarm bit 31 and protection 0x100000 colour the gauges even though no lamp shows them. An
// unknown state still takes the alarm colour when an alarm bit is set.
INSTANTIATE_TEST_SUITE_P(
    States, BatteryColourTest,
    testing::Values(
        BatteryCase{"charging", 1, 0, 0, 0, kStateCharge, S, S, S, G(kStateCharge),
                    G(kStateCharge)},
        BatteryCase{"discharging with protection", 2, 0, 0x40, 0, S, kStateDischarge, S, S,
                    G(kLampFault), G(kLampFault)},
        BatteryCase{"full with only alarm bit 31", 4, 0x80000000, 0, 0, S, S, kStateFull, S,
                    G(kLampAlarm), G(kLampAlarm)},
        BatteryCase{"idle, alarm and failure: failure wins", 0, 0x1, 0, 0x100, S, S, S, kStateIdle,
                    G(kLampFault), G(kLampFault)},
        BatteryCase{"protection bit without a lamp still colours", 1, 0, 0x100000, 0, kStateCharge,
                    S, S, S, G(kLampFault), G(kLampFault)},
        BatteryCase{"idle", 0, 0, 0, 0, S, S, S, kStateIdle, G(kStateIdle), G(kStateIdle)},
        BatteryCase{"unknown state", 3, 0, 0, 0, S, S, S, S, G(kWhite), GaugeBack{{}, true}},
        BatteryCase{"unknown state with alarm", 0xFFFF, 0x2, 0, 0, S, S, S, S, G(kLampAlarm),
                    G(kLampAlarm)}));

// Text typed into the interval box and the milliseconds it must give.
struct IntervalCase {
    const char* text;
    int ms;
};

void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class IntervalTest : public testing::TestWithParam<IntervalCase> {};

// Whole seconds times 1000. A leading sign or space is accepted; text with a trailing space, a
// fraction, letters or a value out of int range gives 10000, while 0 and negatives pass through.
// "3000000" gives 3,000,000,000 ms, above 2,147,483,647, so it is held at INT_MAX.
TEST_P(IntervalTest, wholeSecondsElseTenSeconds) {
    EXPECT_EQ(AutoQueryIntervalMs(GetParam().text), GetParam().ms) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IntervalTest,
    testing::Values(IntervalCase{"1", 1000}, IntervalCase{"10", 10000}, IntervalCase{"+4", 4000},
                    IntervalCase{" 2", 2000}, IntervalCase{"", 10000}, IntervalCase{"1.5", 10000},
                    IntervalCase{"2 ", 10000}, IntervalCase{"abc", 10000}, IntervalCase{"-", 10000},
                    IntervalCase{"0", 0}, IntervalCase{"-3", -3000},
                    IntervalCase{"99999999999", 10000},
                    // A whole number whose milliseconds overflow is held at the largest interval.
                    IntervalCase{"3000000", INT_MAX}));

}  // namespace
}  // namespace qor::telemetry
