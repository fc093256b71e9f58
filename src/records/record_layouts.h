// The records a module keeps in its flash, as they sit in the slots of a record batch (see
// record_batch.h):
// - a history alarm record (0x99 / 0xAD), 84 bytes in the long form and 80 in the short one,
//   where the protection and fault words share one word (protection bits 0..18, fault bits
//   0..9 at bits 19..28);
// - an auto-saved telemetry record (0xA1), 76 bytes.
// Offsets are from the start of the record; values little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/clock_block.h"
#include "protocol/field_table.h"

namespace qor::records {

inline constexpr std::size_t kHistoryLongSize = 84;
inline constexpr std::size_t kHistoryShortSize = 80;
inline constexpr std::size_t kAutoRecordSize = 76;
inline constexpr std::size_t kRecordCellCount = 16;
inline constexpr std::size_t kRecordTemperatureCount = 4;

enum class HistoryForm : std::uint8_t { Long, Short };

constexpr std::size_t HistoryRecordSize(HistoryForm form) noexcept {
    return form == HistoryForm::Long ? kHistoryLongSize : kHistoryShortSize;
}

// Bits the short form keeps of each word.
inline constexpr std::uint32_t kShortProtectionMask = 0x7FFFF;  // bits 0..18
// Fault bits 0..9 sit at bits 19..28; bits 29..31 of the word are kept as fault bits 10..12,
// so a decoded record still tells which of them were set.
inline constexpr std::uint32_t kShortFaultMask = 0x1FFF;
inline constexpr unsigned kShortFaultShift = 19;

struct HistoryRecord {
    protocol::ClockBlock start;  // when the episode began
    protocol::ClockBlock end;    // and when it ended
    std::uint32_t mode = 0;      // battery state
    std::int32_t current = 0;    // mA, positive = charging
    std::int32_t voltage = 0;    // mV
    std::int32_t capacity = 0;   // mAh
    std::uint32_t protection = 0;
    std::uint32_t fault = 0;
    std::int16_t temperature = 0;  // degrees Celsius
    std::array<std::int16_t, kRecordTemperatureCount> temperatures{};
    std::array<std::uint16_t, kRecordCellCount> cells{};  // mV

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// Fields as in a history record's long form, with one stamp.
struct AutoRecord {
    protocol::ClockBlock stamp;
    std::uint32_t mode = 0;
    std::int32_t current = 0;
    std::uint32_t voltage = 0;
    std::uint32_t capacity = 0;
    std::uint32_t protection = 0;
    std::uint32_t fault = 0;
    std::int16_t temperature = 0;
    std::array<std::int16_t, kRecordTemperatureCount> temperatures{};
    std::array<std::uint16_t, kRecordCellCount> cells{};

    friend bool operator==(const AutoRecord&, const AutoRecord&) = default;
};

std::span<const protocol::Field<HistoryRecord>> HistoryRecordFields(HistoryForm form) noexcept;
std::span<const protocol::Field<AutoRecord>> AutoRecordFields() noexcept;

// Writes the record at `at` of `out`; false (and the bytes that do not fit left out) when
// `out` ends before the record does. The bytes the layout does not cover are not touched.
bool EncodeHistoryRecord(const HistoryRecord& record, HistoryForm form, std::span<std::uint8_t> out,
                         std::size_t at = 0) noexcept;
bool EncodeAutoRecord(const AutoRecord& record, std::span<std::uint8_t> out,
                      std::size_t at = 0) noexcept;

// The record at `at` of `bytes`; not complete() when the bytes end before it does.
protocol::Decoded<HistoryRecord> DecodeHistoryRecord(std::span<const std::uint8_t> bytes,
                                                     HistoryForm form, std::size_t at = 0) noexcept;
protocol::Decoded<AutoRecord> DecodeAutoRecord(std::span<const std::uint8_t> bytes,
                                               std::size_t at = 0) noexcept;

}  // namespace qor::records
