// A 16-cell LFP pack of 100 Ah that moves over time: charge and discharge phases, SOC integrating
// the current, cell voltages following SOC and current, temperatures warming with the current,
// balance and alarm bits where a real pack would show them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

#include "telemetry/module_telemetry.h"

namespace qor::sim {

class TelemetryModel {
  public:
    using Clock = std::chrono::steady_clock;

    // timeScale: simulated seconds per real second.
    TelemetryModel(std::uint32_t seed, double timeScale, Clock::time_point start);

    // Runs the pack forward to `now` (nothing when now is not later than the last call).
    void advanceTo(Clock::time_point now);
    // Runs the pack forward by simulated seconds.
    void advanceSeconds(double simSeconds);

    // One measurement of the present state, with a little measurement noise.
    telemetry::ModuleTelemetry sample();

    // Raw converter counts in the order of the 0x84 answer: port voltage, cells 1..16,
    // charge current, discharge current, temperatures 1..8.
    std::array<std::uint16_t, 27> adcCounts();
    // The counts 16-bit converters give for a measurement: 80 V full scale for the port, 5 V
    // for a cell, 100 A for each current direction; temperatures 2000 + 25 per degree.
    static std::array<std::uint16_t, 27> AdcCountsOf(const telemetry::ModuleTelemetry& t);

    // Switch states that gate the current: with the charge switch off no charge current
    // flows, with the discharge switch off no discharge current.
    void setSwitches(bool chargeOn, bool dischargeOn, bool currentLimitOn);
    // Capacity and life counters written by the host.
    void setLife(std::uint16_t soc, std::uint32_t health, std::uint32_t discharges,
                 std::uint32_t totalDischargedAh);

    double socPercent() const noexcept { return soc_; }
    double currentAmps() const noexcept { return current_; }
    double simSeconds() const noexcept { return simTime_; }

    // The pack charges until full, rests, discharges down to kEmptySoc, rests, and again.
    enum class Phase { Charge, RestFull, Discharge, RestEmpty };
    Phase phase() const noexcept { return phase_; }
    static constexpr double kRestSeconds = 300;
    static constexpr double kEmptySoc = 15;

  private:
    void step(double dt);
    double targetCurrent() const;
    std::uint16_t cellMillivolts(std::size_t cell, double noise) const;

    std::mt19937 rng_;
    double timeScale_;
    Clock::time_point last_;
    double simTime_ = 0;
    Phase phase_ = Phase::Charge;
    double phaseTime_ = 0;  // simulated seconds in the present phase
    double soc_ = 55;
    double current_ = 0;
    double heat_ = 0;  // degrees above ambient from the current
    double totalDischargedAh_ = 13650;
    std::uint32_t discharges_ = 137;
    std::uint32_t health_ = 98;
    bool chargeOn_ = true;
    bool dischargeOn_ = true;
    bool currentLimitOn_ = false;
    std::array<double, 16> cellOffset_{};  // mV, fixed per cell
    std::array<double, 8> tempOffset_{};   // degrees, fixed per sensor
};

}  // namespace qor::sim
