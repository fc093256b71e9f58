#include "sim/module_state.h"

#include <gtest/gtest.h>

#include <thread>

namespace qor::sim {
namespace {

TEST(ClockBlock, encodesYearLittleEndianThenOneBytePerField) {
    const ClockBlock c{2015, 3, 1, 9, 14, 5, 30};
    const std::array<std::uint8_t, 8> expected{0xDF, 0x07, 3, 1, 9, 0x0E, 5, 0x1E};
    EXPECT_EQ(EncodeClockBlock(c), expected);
    EXPECT_EQ(DecodeClockBlock(expected.data()), c);
}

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

TEST(Parameters, blockHoldsEachValueAtItsWidthAndSign) {
    std::array<std::int32_t, kParameterCount> values{};
    for (std::size_t i = 0; i < kParameterCount; ++i) values[i] = static_cast<std::int32_t>(i + 1);
    values[0] = -70000;    // int32
    values[12] = 65535;    // uint16
    values[29] = -110000;  // int32, last of the currents
    values[30] = -20;      // int16, first temperature
    values[47] = -32768;   // int16, last
    const auto block = EncodeParameters(values);
    EXPECT_EQ(block[12 * 4], 0xFF);  // parameter 13 starts right after twelve int32
    EXPECT_EQ(block[12 * 4 + 1], 0xFF);
    EXPECT_EQ(block[138], 0x00);  // parameter 48 at the last two bytes
    EXPECT_EQ(block[139], 0x80);
    EXPECT_EQ(DecodeParameters(block.data()), values);
}

TEST(ModuleState, factoryValuesAreUsable) {
    const ModuleState s;
    EXPECT_FALSE(s.loggedIn);
    EXPECT_NE(s.parameters[0], 0);
    EXPECT_NE(s.serialNumber[0], 0);
    EXPECT_EQ(s.serialNumber.back(), 0) << "serial-number field ends in a zero byte";
    EXPECT_EQ(s.kbBlock[0] | (s.kbBlock[1] << 8), 10000) << "pack voltage K near gain 1";
}

}  // namespace
}  // namespace qor::sim
