// What the virtual module remembers between requests: login, parameters, calibration block,
// switches, clock, serial number, counters and its record logs. Plain data; the module
// guards it with its own lock. The blocks' wire layouts live in the bms core.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/run_history.h"
#include "protocol/clock_block.h"
#include "serial_numbers/serial_field.h"

namespace qor::sim {

using protocol::ClockBlock;

// A calendar clock that ticks with the steady clock from the moment it was set. Out-of-range
// fields written by a host (month 44, hour 99) are kept as given until the clock ticks past
// them; the module does not check them. The weekday counts on from the one written.
class ModuleClock {
  public:
    ModuleClock();  // starts at the PC's local time
    void set(const ClockBlock& block);
    ClockBlock now() const;

  private:
    std::int64_t baseSeconds_ = 0;  // seconds since 1970-01-01 of the value set
    std::chrono::steady_clock::time_point baseAt_;
    ClockBlock raw_;  // the block as set, answered until the first second passes
    bool rawValid_ = false;
};

inline constexpr std::size_t kSerialNumberSize = serial_numbers::kSerialFieldSize;

struct ModuleState {
    bool loggedIn = false;

    // The 48 protection parameters as numbers (widths on the line: bms::ParameterWidthOf).
    bms::ParameterValues parameters{};
    // Calibration values; a read answers them in the form the options choose, a short write
    // leaves SK and SB as they are.
    bms::KbBlock kbBlock{};

    bool chargeSwitchOn = true;
    bool dischargeSwitchOn = true;
    bool buzzerOn = false;
    bool currentLimitOn = false;

    std::array<std::uint8_t, kSerialNumberSize> serialNumber{};
    ModuleClock clock;
    // The records in flash end here (the clock when the module started): their stamps stay
    // the same from one read to the next, as a real module's do.
    protocol::ClockBlock recordsEndAt = clock.now();

    // Over-current delays in units of 100 ms: 1C charge, 2C charge, 1C discharge, 2C discharge;
    // the page's defaults (15 s, 300 ms, 60 s, 400 ms), within what the page lets one set.
    bms::OverCurrentDelays overCurrentDelays{150, 3, 600, 4};
    std::int32_t ratedCapacityMah = 100000;  // 100 Ah

    // Run history: accumulated running minutes, minutes of this run, number of runs, reason
    // code of the last exit.
    bms::RunHistory runHistory{5230, 17, 42, 2};

    // Firmware version 1.0.2 of 20 May 2024 and its texts.
    bms::VersionBlock version{1, 0, 2, 2024, 5, 20, {}, {}};
    // 0x86 answered in the long form (L = 85) or the short one (L = 15); starts as
    // SimOptions::versionLong says, tests switch it through withState.
    bool versionLong = true;

    // Record logs kept in flash; erasing sets the count to 0.
    std::uint16_t historyCount = 0;
    std::uint16_t autoRecordCount = 0;

    ModuleState();  // plausible factory values
};

}  // namespace qor::sim
