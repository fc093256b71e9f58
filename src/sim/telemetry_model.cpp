/*
 * Simulates a 100 Ah, 16-cell pack that cycles through charge, rest when full, discharge and rest
 * when empty. advanceTo() scales the real time that has passed by timeScale and feeds it to step()
 * in slices of at most one simulated second. step() updates state of charge, heating, phase and
 * current. sample() turns that state, plus noise from the shared random generator, into a
 * telemetry record with alarms, balancing and flags. setSwitches() and setLife() change the inputs
 * and recompute the current at once, so a sample taken before the next step already reflects them.
 */
#include "sim/telemetry_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor::sim {

namespace {

constexpr double kCapacityAh = 100;
constexpr double kChargeAmps = 30;
constexpr double kDischargeAmps = -35;
// During discharge, seconds 1800 to 1920 of each hour of the phase draw -55 A, which passes the
// -50 A threshold of the discharge over-current alarm in sample().
constexpr double kSpikeAmps = -55;    // a short over-current episode each cycle
constexpr double kSpikeStart = 1800;  // simulated seconds into each discharge hour
constexpr double kSpikeSeconds = 120;
constexpr double kCellOhms = 0.0012;       // per cell, for the voltage under load
constexpr double kHeatPerAmp = 0.15;       // steady-state degrees per ampere
constexpr double kHeatTimeConstant = 600;  // simulated seconds
constexpr double kBalanceStartMv = 3350;

// Bit positions in the telemetry Alarm and Others words.
constexpr std::uint32_t kAlarmCellOv = 1u << 2;
constexpr std::uint32_t kAlarmDisOc = 1u << 7;
constexpr std::uint32_t kAlarmChgOt = 1u << 8;
constexpr std::uint32_t kAlarmSocLow = 1u << 12;
constexpr std::uint32_t kOthersFullTimer = 1u << 1;
constexpr std::uint32_t kOthersVoltageCalibrated = 1u << 2;
constexpr std::uint32_t kOthersCurrentCalibrated = 1u << 3;
constexpr std::uint32_t kOthersChargeLimit = 1u << 4;

}  // namespace

TelemetryModel::TelemetryModel(std::uint32_t seed, double timeScale, Clock::time_point start)
    : rng_(seed), timeScale_(timeScale), last_(start) {
    // The offsets are drawn once, so a given seed always gives the same cell and sensor spread.
    std::uniform_real_distribution<double> cell(-6.0, 6.0);
    for (double& o : cellOffset_) o = cell(rng_);
    std::uniform_real_distribution<double> temp(-1.0, 2.0);
    for (double& o : tempOffset_) o = temp(rng_);
    current_ = targetCurrent();
}

void TelemetryModel::advanceTo(Clock::time_point now) {
    // Time that does not move forward is ignored, and last_ never goes backwards.
    if (now <= last_) return;
    const double real = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    // Example: timeScale 60 and 2 real seconds give 120 simulated seconds, that is 120 one-second
    // steps.
    advanceSeconds(real * timeScale_);
}

void TelemetryModel::advanceSeconds(double simSeconds) {
    // Written as !(x > 0) so NaN is rejected as well as zero and negative values.
    if (!(simSeconds > 0)) return;
    // After a long quiet spell only the last stretch matters: the pack has settled into its
    // rhythm long before.
    constexpr double kMaxSimSeconds = 200000;
    simSeconds = std::min(simSeconds, kMaxSimSeconds);
    while (simSeconds > 0) {
        // The last slice may be fractional: 2.5 s runs as 1, 1 and 0.5.
        const double dt = std::min(1.0, simSeconds);
        step(dt);
        simSeconds -= dt;
    }
}

double TelemetryModel::targetCurrent() const {
    double amps = 0;
    switch (phase_) {
        case Phase::Charge:
            // Constant current, tapering off over the last ten percent.
            amps = kChargeAmps * std::clamp((100.0 - soc_) / 10.0, 0.05, 1.0);
            if (currentLimitOn_) amps = std::min(amps, 10.0);
            if (!chargeOn_) amps = 0;
            break;
        case Phase::Discharge: {
            // phaseTime_ restarts at each phase change, so the hour is counted from the start of
            // the discharge.
            const double inHour = std::fmod(phaseTime_, 3600.0);
            const bool spike = inHour >= kSpikeStart && inHour < kSpikeStart + kSpikeSeconds;
            amps = spike ? kSpikeAmps : kDischargeAmps;
            if (!dischargeOn_) amps = 0;
            break;
        }
        case Phase::RestFull:
        case Phase::RestEmpty:
            break;
    }
    // A little ripple so the reading never sits still.
    if (amps != 0) amps += 0.4 * std::sin(simTime_ / 37.0);
    return amps;
}

void TelemetryModel::step(double dt) {
    current_ = targetCurrent();
    // Amp-seconds converted to a percentage of 100 Ah: 30 A for one second adds about 0.0083 %.
    soc_ = std::clamp(soc_ + current_ * dt / 3600.0 / kCapacityAh * 100.0, 0.0, 100.0);
    if (current_ < 0) totalDischargedAh_ += -current_ * dt / 3600.0;
    const double heatTarget = std::abs(current_) * kHeatPerAmp;
    // First-order lag toward |I|·0.15 °C: each one-second step closes 1/600 of the gap, so 35 A
    // settles toward 5.25 °C of extra heat.
    heat_ += (heatTarget - heat_) * std::min(1.0, dt / kHeatTimeConstant);
    simTime_ += dt;
    phaseTime_ += dt;

    Phase next = phase_;
    switch (phase_) {
        case Phase::Charge:
            if (soc_ >= 100) next = Phase::RestFull;
            break;
        case Phase::RestFull:
            if (phaseTime_ >= kRestSeconds) {
                next = Phase::Discharge;
                // The discharge count goes up when a discharge phase begins, not when it ends.
                ++discharges_;
            }
            break;
        case Phase::Discharge:
            if (soc_ <= kEmptySoc) next = Phase::RestEmpty;
            break;
        case Phase::RestEmpty:
            if (phaseTime_ >= kRestSeconds) next = Phase::Charge;
            break;
    }
    if (next != phase_) {
        phase_ = next;
        phaseTime_ = 0;
        // The new phase's current is computed immediately, so a sample taken before the next step
        // sees it.
        current_ = targetCurrent();
    }
}

std::uint16_t TelemetryModel::cellMillivolts(std::size_t cell, double noise) const {
    // Example: 50 % SOC at +30 A gives 3200 + 80 + 36 = 3316 mV before offset and noise.
    double mv = 3200.0 + 1.6 * soc_ + current_ * kCellOhms * 1000.0 + cellOffset_[cell] + noise;
    // Above 95 % while charging, the voltage rises an extra 4 mV for each percent.
    if (soc_ > 95 && current_ > 0) mv += (soc_ - 95) * 4;
    return static_cast<std::uint16_t>(std::lround(std::clamp(mv, 3150.0, 3420.0)));
}

telemetry::ModuleTelemetry TelemetryModel::sample() {
    // Each sample draws from rng_, so every call, adcCounts() included, moves the random sequence
    // on.
    std::uniform_real_distribution<double> cellNoise(-2.0, 2.0);
    std::uniform_real_distribution<double> ampsNoise(-0.05, 0.05);
    telemetry::ModuleTelemetry t;

    std::int32_t batt = 0;
    for (std::size_t k = 0; k < 16; ++k) {
        t.V[k] = cellMillivolts(k, cellNoise(rng_));
        batt += t.V[k];
    }
    // Zero current gets no noise, so idle phases report exactly 0 mA.
    const double amps = current_ == 0 ? 0 : current_ + ampsNoise(rng_);
    t.I = static_cast<std::int32_t>(std::lround(amps * 1000));
    t.BATT = batt;
    // PACK exceeds BATT by 3 mV per ampere: 30 A adds 90 mV.
    t.PACK = batt + static_cast<std::int32_t>(std::lround(amps * 3));  // 3 mOhm of wiring

    // Ambient swings 25 ± 2 °C over a two-hour simulated period.
    const double ambient = 25.0 + 2.0 * std::sin(simTime_ * 2 * std::numbers::pi / 7200.0);
    // Starts below anything the loop can produce, since each reading is clamped to at least 20 °C.
    std::int16_t hottest = -100;
    for (std::size_t k = 0; k < 8; ++k) {
        const double c = std::clamp(ambient + tempOffset_[k] + heat_, 20.0, 35.0);
        t.T[k] = static_cast<std::int16_t>(std::lround(c));
        hottest = std::max(hottest, t.T[k]);
    }

    t.SOC = static_cast<std::uint16_t>(std::lround(soc_));
    // ±500 mA is the dead band: smaller currents count as idle, or as state 4 once SOC rounds to
    // 100.
    if (t.I > 500)
        t.BattState = 1;
    else if (t.I < -500)
        t.BattState = 2;
    else if (t.SOC >= 100)
        t.BattState = 4;
    else
        t.BattState = 0;

    // Balancing only while BattState is 1: cells at 3350 mV or more and within 3 mV of the highest
    // cell.
    const std::uint16_t highest = *std::max_element(t.V.begin(), t.V.end());
    if (t.BattState == 1) {
        for (std::size_t k = 0; k < 16; ++k)
            if (t.V[k] >= kBalanceStartMv && t.V[k] + 3 >= highest) t.Balance |= 1u << k;
    }
    if (highest >= 3400) t.Alarm |= kAlarmCellOv;
    if (t.I <= -50000) t.Alarm |= kAlarmDisOc;
    if (t.BattState == 1 && hottest >= 33) t.Alarm |= kAlarmChgOt;
    if (soc_ < 20) t.Alarm |= kAlarmSocLow;

    t.Others = kOthersVoltageCalibrated | kOthersCurrentCalibrated;
    if (t.BattState == 1 && soc_ >= 99) t.Others |= kOthersFullTimer;
    if (t.BattState == 1 && currentLimitOn_) t.Others |= kOthersChargeLimit;

    t.SOCHealth = health_;
    t.DiscTimes = discharges_;
    // Truncated to whole ampere-hours.
    t.TotalDiscSOC = static_cast<std::uint32_t>(totalDischargedAh_);
    return t;
}

std::array<std::uint16_t, 27> TelemetryModel::adcCounts() {
    // Takes a fresh sample, so its noise differs from that of the last telemetry answer.
    return AdcCountsOf(sample());
}

std::array<std::uint16_t, 27> TelemetryModel::AdcCountsOf(const telemetry::ModuleTelemetry& t) {
    std::array<std::uint16_t, 27> counts{};
    // Scales to 16-bit counts: pack over 80000 mV, cells over 5000 mV. Current is split into a
    // charge and a discharge channel over 100000 mA; 30000 mA gives 19660 in counts[17] and 0 in
    // counts[18]. Temperatures are 2000 + 25·T, so 25 °C gives 2625.
    counts[0] = static_cast<std::uint16_t>(std::clamp(t.PACK * 65535LL / 80000, 0LL, 65535LL));
    for (std::size_t k = 0; k < 16; ++k)
        counts[1 + k] =
            static_cast<std::uint16_t>(std::clamp(t.V[k] * 65535LL / 5000, 0LL, 65535LL));
    const long long ma = t.I;
    counts[17] = static_cast<std::uint16_t>(std::clamp(ma * 65535LL / 100000, 0LL, 65535LL));
    counts[18] = static_cast<std::uint16_t>(std::clamp(-ma * 65535LL / 100000, 0LL, 65535LL));
    for (std::size_t k = 0; k < 8; ++k)
        counts[19 + k] = static_cast<std::uint16_t>(std::clamp(2000 + 25LL * t.T[k], 0LL, 65535LL));
    return counts;
}

void TelemetryModel::setSwitches(bool chargeOn, bool dischargeOn, bool currentLimitOn) {
    chargeOn_ = chargeOn;
    dischargeOn_ = dischargeOn;
    currentLimitOn_ = currentLimitOn;
    // The current is recomputed at once, so switching off the charge reads 0 A before the next
    // step.
    current_ = targetCurrent();
}

void TelemetryModel::setLife(std::uint16_t soc, std::uint32_t health, std::uint32_t discharges,
                             std::uint32_t totalDischargedAh) {
    // SOC is clamped to 0..100. health_ is reported as SOCHealth, and the discharge count and
    // total ampere-hours continue counting from the values written.
    soc_ = std::clamp<double>(soc, 0, 100);
    health_ = health;
    discharges_ = discharges;
    totalDischargedAh_ = totalDischargedAh;
    current_ = targetCurrent();
}

}  // namespace qor::sim
