#include "sim/telemetry_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace qor::sim {
namespace {

using Clock = TelemetryModel::Clock;

// Invariants every sample must keep, whatever the phase.
void ExpectPlausible(const telemetry::ModuleTelemetry& t) {
    const std::int32_t sum = std::accumulate(t.V.begin(), t.V.end(), 0);
    EXPECT_EQ(t.BATT, sum);
    EXPECT_LE(std::abs(t.PACK - t.BATT), 300);
    for (std::uint16_t v : t.V) {
        EXPECT_GE(v, 3150);
        EXPECT_LE(v, 3420);
    }
    const auto [lo, hi] = std::minmax_element(t.V.begin(), t.V.end());
    EXPECT_LE(*hi - *lo, 25) << "cells of one pack stay close together";
    for (std::int16_t c : t.T) {
        EXPECT_GE(c, 20);
        EXPECT_LE(c, 35);
    }
    EXPECT_LE(t.SOC, 100);
    EXPECT_EQ(t.Protection, 0u);
    EXPECT_EQ(t.Fail, 0u);
    EXPECT_GE(t.SOCHealth, 95u);
    // The state follows the current.
    const std::uint16_t expectedState = t.I > 500 ? 1 : t.I < -500 ? 2 : t.SOC >= 100 ? 4 : 0;
    EXPECT_EQ(t.BattState, expectedState) << "I " << t.I << " SOC " << t.SOC;
    if (t.BattState != 1) {
        EXPECT_EQ(t.Balance, 0u) << "balancing happens while charging";
    }
    EXPECT_EQ(t.Balance >> 16, 0u);
}

TEST(TelemetryModel, cyclesThroughEveryStateOverADayAndStaysPlausible) {
    TelemetryModel model(7, 1.0, Clock::now());
    bool seen[5] = {};
    bool balanced = false;
    bool alarmed = false;
    std::uint32_t firstDischarges = model.sample().DiscTimes;
    std::uint32_t firstTotal = model.sample().TotalDiscSOC;
    telemetry::ModuleTelemetry last;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        model.advanceSeconds(60);
        last = model.sample();
        ExpectPlausible(last);
        if (last.BattState < 5) seen[last.BattState] = true;
        balanced = balanced || last.Balance != 0;
        alarmed = alarmed || last.Alarm != 0;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[4]);
    EXPECT_TRUE(balanced);
    EXPECT_TRUE(alarmed);
    EXPECT_GT(last.DiscTimes, firstDischarges);
    EXPECT_GT(last.TotalDiscSOC, firstTotal);
}

TEST(TelemetryModel, socIntegratesTheCurrent) {
    TelemetryModel model(1, 1.0, Clock::now());
    ASSERT_EQ(model.phase(), TelemetryModel::Phase::Charge);
    const double before = model.socPercent();
    const double amps = model.currentAmps();
    ASSERT_GT(amps, 20);
    model.advanceSeconds(600);
    // 100 Ah pack: about amps / 36 percent per minute... per ten minutes amps/6 percent.
    EXPECT_NEAR(model.socPercent() - before, amps / 6.0, 0.5);
}

TEST(TelemetryModel, openSwitchesStopTheCurrentInTheirDirection) {
    TelemetryModel model(1, 1.0, Clock::now());
    model.setSwitches(false, true, false);
    model.advanceSeconds(30);
    EXPECT_LE(model.sample().I, 100) << "no charge current with the charge switch open";
    model.setSwitches(true, true, true);
    model.advanceSeconds(30);
    const auto limited = model.sample();
    EXPECT_GT(limited.I, 5000);
    EXPECT_LE(limited.I, 10500) << "the current-limit loop holds charging near 10 A";
}

TEST(TelemetryModel, followsRealTimeScaled) {
    const Clock::time_point t0 = Clock::now();
    TelemetryModel model(1, 60.0, t0);
    model.advanceTo(t0 + std::chrono::seconds(10));
    EXPECT_NEAR(model.simSeconds(), 600, 1);
    model.advanceTo(t0);  // time never runs backwards
    EXPECT_NEAR(model.simSeconds(), 600, 1);
}

TEST(TelemetryModel, lifeCountersWrittenByTheHostShowUp) {
    TelemetryModel model(1, 1.0, Clock::now());
    model.setLife(80, 97, 500, 20000);
    const auto t = model.sample();
    EXPECT_EQ(t.SOC, 80);
    EXPECT_EQ(t.SOCHealth, 97u);
    EXPECT_EQ(t.DiscTimes, 500u);
    EXPECT_EQ(t.TotalDiscSOC, 20000u);
}

}  // namespace
}  // namespace qor::sim
