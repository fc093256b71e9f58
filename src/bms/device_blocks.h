// The smaller bms answers and writes, each a field table:
// - firmware version (0x86): main, minor, revision, build year (uint16 each), build month
//   and day (one byte each); the long form (L = 85) adds a 30-byte hardware text and a
//   40-byte function text, the short form (L = 15) stops after the day;
// - ADC values (0x84): 27 converter counts, uint16: port voltage, cells 1..16, charge
//   current, discharge current, temperatures 1..8;
// - over-current delays (0xA5 answer, 0x26 write): 1C charge, 2C charge, 1C discharge, 2C
//   discharge, uint16 in units of 100 ms;
// - rated capacity (0xB3 answer, 0x32 write): int32 mAh;
// - capacity and life counters (0x13 write): remaining capacity (int16, two padding bytes),
//   capacity retention, discharges and total discharged capacity (uint32 each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"

namespace qor::bms {

inline constexpr std::size_t kVersionShortSize = 10;
inline constexpr std::size_t kHardwareTextSize = 30;
inline constexpr std::size_t kFunctionTextSize = 40;
inline constexpr std::size_t kVersionLongSize =
    kVersionShortSize + kHardwareTextSize + kFunctionTextSize;

struct VersionBlock {
    std::uint16_t main = 0;
    std::uint16_t minor = 0;
    std::uint16_t revision = 0;
    std::uint16_t buildYear = 0;
    std::uint8_t buildMonth = 0;
    std::uint8_t buildDay = 0;
    std::array<std::uint8_t, kHardwareTextSize> hardware{};  // GBK, zero-padded
    std::array<std::uint8_t, kFunctionTextSize> function{};  // GBK, zero-padded

    friend bool operator==(const VersionBlock&, const VersionBlock&) = default;
};

// The numbers; the texts follow them in the long form.
std::span<const protocol::Field<VersionBlock>> VersionFields() noexcept;
std::vector<std::uint8_t> EncodeVersion(const VersionBlock& v, bool longForm);
// The short form leaves the texts empty.
protocol::Decoded<VersionBlock> DecodeVersion(std::span<const std::uint8_t> bytes, bool longForm,
                                              std::size_t at = 0) noexcept;

inline constexpr std::size_t kAdcCount = 27;
using AdcCounts = std::array<std::uint16_t, kAdcCount>;
std::span<const protocol::Field<AdcCounts>, kAdcCount> AdcFields() noexcept;
std::vector<std::uint8_t> EncodeAdc(const AdcCounts& counts);
protocol::Decoded<AdcCounts> DecodeAdc(std::span<const std::uint8_t> bytes,
                                       std::size_t at = 0) noexcept;

using OverCurrentDelays = std::array<std::uint16_t, 4>;
inline constexpr std::size_t kOverCurrentDelaysSize = 8;
std::span<const protocol::Field<OverCurrentDelays>> OverCurrentDelayFields() noexcept;
std::vector<std::uint8_t> EncodeOverCurrentDelays(const OverCurrentDelays& delays);
protocol::Decoded<OverCurrentDelays> DecodeOverCurrentDelays(std::span<const std::uint8_t> bytes,
                                                             std::size_t at = 0) noexcept;

inline constexpr std::size_t kRatedCapacitySize = 4;
struct RatedCapacity {
    std::int32_t mah = 0;
};
std::span<const protocol::Field<RatedCapacity>> RatedCapacityFields() noexcept;
std::vector<std::uint8_t> EncodeRatedCapacity(const RatedCapacity& capacity);
protocol::Decoded<RatedCapacity> DecodeRatedCapacity(std::span<const std::uint8_t> bytes,
                                                     std::size_t at = 0) noexcept;

inline constexpr std::size_t kLifeCountersSize = 16;
struct LifeCounters {
    std::int16_t remainingCapacity = 0;  // SOC
    std::uint32_t retention = 0;         // capacity retention
    std::uint32_t discharges = 0;
    std::uint32_t totalDischarged = 0;  // Ah

    friend bool operator==(const LifeCounters&, const LifeCounters&) = default;
};
std::span<const protocol::Field<LifeCounters>> LifeCounterFields() noexcept;
std::vector<std::uint8_t> EncodeLifeCounters(const LifeCounters& counters);
protocol::Decoded<LifeCounters> DecodeLifeCounters(std::span<const std::uint8_t> bytes,
                                                   std::size_t at = 0) noexcept;

// The answers, each read once behind the status byte.
// The version in the form its L gives (short for L = 15, long otherwise).
protocol::Decoded<VersionBlock> DecodeVersionAnswer(const protocol::Frame& frame) noexcept;
protocol::Decoded<AdcCounts> DecodeAdcResponse(const protocol::Frame& frame) noexcept;
std::span<const protocol::Field<AdcCounts>> AdcAnswerFields() noexcept;
protocol::Decoded<OverCurrentDelays> DecodeOverCurrentDelaysAnswer(
    const protocol::Frame& frame) noexcept;
protocol::Decoded<RatedCapacity> DecodeRatedCapacityAnswer(const protocol::Frame& frame) noexcept;

inline constexpr protocol::AnswerBinding<VersionBlock> kVersionAnswer{
    protocol::code::Response(protocol::code::kVersion), DecodeVersionAnswer};
inline constexpr protocol::AnswerBinding<AdcCounts> kAdcAnswer{
    protocol::code::Response(protocol::code::kAdc), DecodeAdcResponse, AdcAnswerFields};
inline constexpr protocol::AnswerBinding<OverCurrentDelays> kOverCurrentDelaysAnswer{
    protocol::code::Response(protocol::code::kReadDelays), DecodeOverCurrentDelaysAnswer,
    OverCurrentDelayFields};
inline constexpr protocol::AnswerBinding<RatedCapacity> kRatedCapacityAnswer{
    protocol::code::Response(protocol::code::kReadRatedCapacity), DecodeRatedCapacityAnswer,
    RatedCapacityFields};

}  // namespace qor::bms
