/*
 * Checks the simulated module's state: ModuleClock ticking on from a set value with rollover,
 * keeping a weekday taken from the host and freezing invalid values, and the factory defaults of
 * ModuleState.
 */
#include "sim/module_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "bms/system_control_texts.h"

namespace qor::sim {
namespace {

TEST(ModuleClock, ticksFromTheValueSetAcrossMidnight) {
    ModuleClock clock;
    clock.set(ClockBlock{2015, 12, 4, 31, 23, 59, 59});  // Thursday 31 December 2015
    EXPECT_EQ(clock.now(), (ClockBlock{2015, 12, 4, 31, 23, 59, 59}));
    // Sleeping 1.1 s lets at least one second but not two pass, rolling the seconds through
    // minute, hour, day, month and year.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(clock.now(), (ClockBlock{2016, 1, 5, 1, 0, 0, 0}));  // Friday
}

TEST(ModuleClock, keepsCountingFromTheWeekdayItWasGiven) {
    ModuleClock clock;
    // 31 December 2015 was a Thursday; the host said Sunday (7): Monday follows.
    clock.set(ClockBlock{2015, 12, 7, 31, 23, 59, 59});
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Weekday 7 rolls over to 1 instead of being recomputed from the date.
    EXPECT_EQ(clock.now(), (ClockBlock{2016, 1, 1, 1, 0, 0, 0}));
}

TEST(ModuleClock, valueThatIsNoCalendarTimeStandsStill) {
    ModuleClock clock;
    // Month 44 is no calendar date, so the clock does not advance it and returns it unchanged.
    const ClockBlock odd{2015, 44, 1, 9, 14, 5, 30};
    clock.set(odd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(clock.now(), odd);
}

TEST(ModuleState, factoryValuesAreUsable) {
    const ModuleState s;
    EXPECT_FALSE(s.loggedIn);
    EXPECT_NE(s.parameters[0], 0);
    EXPECT_NE(s.serialNumber[0], 0);
    EXPECT_EQ(s.serialNumber.back(), 0) << "serial-number field ends in a zero byte";
    EXPECT_EQ(s.kbBlock.voltageK[0], 10000) << "pack voltage K near gain 1";
    for (const auto* current : {&s.kbBlock.charge, &s.kbBlock.discharge})
        EXPECT_NEAR(current->k, 10000, 100) << "current K near gain 1";
    // What the system page lets one set: 2C delays up to 500 ms, no delay 0.
    for (std::size_t i = 0; i < s.overCurrentDelays.size(); ++i) {
        EXPECT_GT(s.overCurrentDelays[i], 0) << i;
        EXPECT_LE(s.overCurrentDelays[i], bms::kDelayMaxCounts[i]) << i;
    }
    // Charge currents (P25..P27) positive, discharge currents (P28..P30) negative.
    for (std::size_t i = 24; i < 27; ++i) EXPECT_GT(s.parameters[i], 0) << "P" << i + 1;
    for (std::size_t i = 27; i < 30; ++i) EXPECT_LT(s.parameters[i], 0) << "P" << i + 1;
    const ModuleClock fresh;
    const ClockBlock now = fresh.now();
    // iso_encoding numbers Monday 1 to Sunday 7, the same scheme as ClockBlock's weekday, where
    // Thursday is 4 in the first test.
    const std::chrono::weekday day{std::chrono::sys_days{
        std::chrono::year{now.year} / std::chrono::month{now.month} / std::chrono::day{now.day}}};
    EXPECT_EQ(now.weekday, day.iso_encoding()) << "a fresh module starts on today's weekday";
}

}  // namespace
}  // namespace qor::sim
