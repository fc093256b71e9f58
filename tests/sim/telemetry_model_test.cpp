/*
 * Checks TelemetryModel, the simulated battery pack, by stepping its clock directly instead of
 * waiting in real time. Each test advances simulated time with advanceSeconds or advanceTo, may
 * change switches or life counters, then reads sample(), socPercent() or ADC counts and compares
 * them against physical rules. ExpectPlausible holds the invariants every sample must meet.
 * AdcCountsOf is checked both on hand-built telemetry and against the model's own adcCounts().
 */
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
    // BATT must equal the exact sum of the cell voltages, e.g. sixteen cells at 3300 give 52800,
    // while PACK may differ from it by at most 300.
    const std::int32_t sum = std::accumulate(t.V.begin(), t.V.end(), 0);
    EXPECT_EQ(t.BATT, sum);
    EXPECT_LE(std::abs(t.PACK - t.BATT), 300);
    for (std::uint16_t v : t.V) {
        EXPECT_GE(v, 3150);
        EXPECT_LE(v, 3420);
    }
    // The gap between the highest and lowest cell must be at most 25 in every sample.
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
    // Only the low 16 bits of Balance may ever be set.
    EXPECT_EQ(t.Balance >> 16, 0u);
}

// Seed 7 at scale 1, stepped 1440 times by 60 s, covers one simulated day; states 0, 1, 2 and 4
// must each appear, balancing and an alarm must each occur at least once, and the discharge
// counters must grow.
TEST(TelemetryModel, cyclesThroughEveryStateOverADayAndStaysPlausible) {
    TelemetryModel model(7, 1.0, Clock::now());
    bool seen[5] = {};
    bool balanced = false;
    bool alarmed = false;
    // The counters are read before any step, so their growth is measured from the very start.
    std::uint32_t firstDischarges = model.sample().DiscTimes;
    std::uint32_t firstTotal = model.sample().TotalDiscSOC;
    telemetry::ModuleTelemetry last;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        model.advanceSeconds(60);
        last = model.sample();
        ExpectPlausible(last);
        // Guards the array index; a state of 5 or above is simply not recorded.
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
    // Seed 1 must start in the charge phase with more than 20 A, so the SOC change over ten
    // minutes is large enough to measure.
    ASSERT_EQ(model.phase(), TelemetryModel::Phase::Charge);
    const double before = model.socPercent();
    const double amps = model.currentAmps();
    ASSERT_GT(amps, 20);
    // Worked example: 30 A for 600 s is 5 Ah, which is 5 percent of a 100 Ah pack, i.e. amps / 6;
    // the allowed error is 0.5 percentage points.
    model.advanceSeconds(600);
    // 100 Ah pack: about amps / 36 percent per minute... per ten minutes amps/6 percent.
    EXPECT_NEAR(model.socPercent() - before, amps / 6.0, 0.5);
}

TEST(TelemetryModel, openSwitchesStopTheCurrentInTheirDirection) {
    TelemetryModel model(1, 1.0, Clock::now());
    // With charging switched off, the reported current may not exceed 100 after 30 s; the next
    // call turns on all three, including the current limit.
    model.setSwitches(false, true, false);
    model.advanceSeconds(30);
    EXPECT_LE(model.sample().I, 100) << "no charge current with the charge switch open";
    model.setSwitches(true, true, true);
    model.advanceSeconds(30);
    const auto limited = model.sample();
    // With the current limit on, charging must settle between 5000 and 10500.
    EXPECT_GT(limited.I, 5000);
    EXPECT_LE(limited.I, 10500) << "the current-limit loop holds charging near 10 A";
}

// At scale 60, ten real seconds are 600 simulated seconds; advancing back to t0 afterwards must
// leave the count at 600.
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
    // Values the host writes must come back unchanged in the next sample.
    model.setLife(80, 97, 500, 20000);
    const auto t = model.sample();
    EXPECT_EQ(t.SOC, 80);
    EXPECT_EQ(t.SOCHealth, 97u);
    EXPECT_EQ(t.DiscTimes, 500u);
    EXPECT_EQ(t.TotalDiscSOC, 20000u);
}

}  // namespace
}  // namespace qor::sim

namespace qor::sim {
namespace {

// The raw counts rise with what they measure, each in its own channel, and stay inside the
// converter's range.
TEST(TelemetryModelAdc, countsFollowTheirOwnMeasurementOnly) {
    // A mid-range baseline; each case changes one field of a copy, so only that field's count may
    // differ from the baseline counts.
    telemetry::ModuleTelemetry base;
    base.PACK = 52000;
    base.V.fill(3300);
    base.I = 0;
    base.T.fill(25);
    const auto before = TelemetryModel::AdcCountsOf(base);

    // Channel layout as checked here: 0 is the port voltage, 1 to 16 are the cells, 17 is charge
    // current, 18 is discharge current and 19 to 26 are the temperatures.
    struct Case {
        const char* name;
        void (*change)(telemetry::ModuleTelemetry&);
        std::size_t channel;  // the one count that must rise
    };
    const Case cases[] = {
        {"port", [](telemetry::ModuleTelemetry& t) { t.PACK += 1000; }, 0},
        {"cell 1", [](telemetry::ModuleTelemetry& t) { t.V[0] += 50; }, 1},
        {"cell 16", [](telemetry::ModuleTelemetry& t) { t.V[15] += 50; }, 16},
        {"charging", [](telemetry::ModuleTelemetry& t) { t.I = 20000; }, 17},
        {"discharging", [](telemetry::ModuleTelemetry& t) { t.I = -20000; }, 18},
        {"temperature 1", [](telemetry::ModuleTelemetry& t) { t.T[0] += 5; }, 19},
        {"temperature 8", [](telemetry::ModuleTelemetry& t) { t.T[7] += 5; }, 26},
    };
    for (const Case& c : cases) {
        telemetry::ModuleTelemetry t = base;
        c.change(t);
        const auto after = TelemetryModel::AdcCountsOf(t);
        for (std::size_t k = 0; k < after.size(); ++k) {
            if (k == c.channel)
                EXPECT_GT(after[k], before[k]) << c.name;
            else
                EXPECT_EQ(after[k], before[k]) << c.name << " moved channel " << k;
        }
    }

    // Far out-of-range inputs must clamp to 0 or 65535 rather than wrap; a current of -500000
    // saturates the discharge channel and leaves the charge channel at 0.
    telemetry::ModuleTelemetry extreme = base;
    extreme.PACK = 200000;
    extreme.V[3] = 0xFFFF;
    extreme.I = -500000;
    extreme.T[2] = -200;
    extreme.T[4] = 32767;
    const auto held = TelemetryModel::AdcCountsOf(extreme);
    EXPECT_EQ(held[0], 65535) << "beyond full scale holds at the top";
    EXPECT_EQ(held[4], 65535);
    EXPECT_EQ(held[18], 65535);
    EXPECT_EQ(held[17], 0);
    EXPECT_EQ(held[19 + 2], 0) << "below the range holds at the bottom";
    EXPECT_EQ(held[19 + 4], 65535);
}

TEST(TelemetryModelAdc, modelCountsAreThoseOfItsPack) {
    TelemetryModel model(3, 1.0, Clock::now());
    // adcCounts() and sample() draw separate noisy samples, so count 0 may differ by up to 300.
    const auto counts = model.adcCounts();
    const auto t = model.sample();
    // The noise of two samples moves a count by a few steps at most.
    EXPECT_NEAR(counts[0], TelemetryModel::AdcCountsOf(t)[0], 300);
    EXPECT_GT(counts[17], 0) << "the model starts charging";
    EXPECT_EQ(counts[18], 0);
}

}  // namespace
}  // namespace qor::sim
