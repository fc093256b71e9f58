// What the virtual module remembers between requests: login, parameters, calibration block,
// switches, clock, serial number, counters and its record logs. Plain data; the module
// guards it with its own lock.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace qor::sim {

// The clock block: year, month, day of the week (1 = Monday .. 7 = Sunday), day, hour,
// minute, second; eight bytes on the line (year little-endian).
struct ClockBlock {
    std::uint16_t year = 2024;
    std::uint8_t month = 1;
    std::uint8_t weekday = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    friend bool operator==(const ClockBlock&, const ClockBlock&) = default;
};

std::array<std::uint8_t, 8> EncodeClockBlock(const ClockBlock& c) noexcept;
ClockBlock DecodeClockBlock(const std::uint8_t* bytes) noexcept;

// A calendar clock that ticks with the steady clock from the moment it was set. Out-of-range
// fields written by a host (month 44, hour 99) are kept as given until the clock ticks past
// them; the module does not check them.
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

inline constexpr std::size_t kParameterCount = 48;
inline constexpr std::size_t kParameterBlockSize = 140;
inline constexpr std::size_t kKbBlockLongSize = 66;
inline constexpr std::size_t kKbBlockShortSize = 58;
inline constexpr std::size_t kSerialNumberSize = 20;

struct ModuleState {
    bool loggedIn = false;

    // The 48 protection parameters as numbers; their widths on the line are fixed by
    // ParameterWidth (4, 2 or 2-byte signed).
    std::array<std::int32_t, kParameterCount> parameters{};
    // Calibration block in its long form; the short form is bytes 0..41 then 50..65.
    std::array<std::uint8_t, kKbBlockLongSize> kbBlock{};

    bool chargeSwitchOn = true;
    bool dischargeSwitchOn = true;
    bool buzzerOn = false;
    bool currentLimitOn = false;

    std::array<std::uint8_t, kSerialNumberSize> serialNumber{};
    ModuleClock clock;

    // Over-current delays in units of 100 ms: 1C charge, 2C charge, 1C discharge, 2C discharge.
    std::array<std::uint16_t, 4> overCurrentDelays{20, 10, 20, 10};
    std::int32_t ratedCapacityMah = 100000;

    // Run history: accumulated running minutes, minutes of this run, number of runs, reason
    // code of the last exit.
    std::array<std::int32_t, 4> runHistory{5230, 17, 42, 2};

    // Firmware version.
    std::uint16_t versionMain = 1;
    std::uint16_t versionMinor = 0;
    std::uint16_t versionRevision = 2;
    std::uint16_t buildYear = 2024;
    std::uint8_t buildMonth = 5;
    std::uint8_t buildDay = 20;
    std::array<std::uint8_t, 30> hardwareVersion{};
    std::array<std::uint8_t, 40> functionVersion{};

    // Record logs kept in flash; erasing sets the count to 0.
    std::uint16_t historyCount = 0;
    std::uint16_t autoRecordCount = 0;

    ModuleState();  // plausible factory values
};

// Width in bytes on the line of parameter index 0..47 and whether it is signed:
// twelve int32, four uint16, four int32, four uint16, six int32, eighteen int16.
struct ParameterWidth {
    std::uint8_t bytes;
    bool isSigned;
};
ParameterWidth ParameterWidthOf(std::size_t index) noexcept;

// The 140-byte parameter block as the module sends it after the status byte of 0x95, and
// back from the payload of a parameter write.
std::array<std::uint8_t, kParameterBlockSize> EncodeParameters(
    const std::array<std::int32_t, kParameterCount>& values) noexcept;
std::array<std::int32_t, kParameterCount> DecodeParameters(const std::uint8_t* block) noexcept;

}  // namespace qor::sim
