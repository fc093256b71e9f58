#include "sim/module_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace qor::sim {
namespace {

TEST(ModuleClock, ticksFromTheValueSetAcrossMidnight) {
    ModuleClock clock;
    clock.set(ClockBlock{2015, 12, 4, 31, 23, 59, 59});  // Thursday 31 December 2015
    EXPECT_EQ(clock.now(), (ClockBlock{2015, 12, 4, 31, 23, 59, 59}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(clock.now(), (ClockBlock{2016, 1, 5, 1, 0, 0, 0}));  // Friday
}

TEST(ModuleClock, valueThatIsNoCalendarTimeStandsStill) {
    ModuleClock clock;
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
}

}  // namespace
}  // namespace qor::sim
