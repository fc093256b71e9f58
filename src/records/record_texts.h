// The texts a record shows in its grid and CSV line: time stamps, scaled and plain values,
// mode names and status texts built from the telemetry name tables (their trailing blanks
// included; translated only when a translator is passed), and the captions of the two record grids
// and their CSV files. UTF-8, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/clock_block.h"
#include "records/record_layouts.h"
#include "telemetry/status_bits.h"

namespace qor::records {

// "2014-3-5 9:7:0 ": plain decimal numbers without leading zeros, ending in one blank. The
// day of the week is not shown.
std::string StampText(const protocol::ClockBlock& stamp);

// value x 0.001 in the general format: no trailing zeros, no exponent (-12345 -> "-12.345",
// 5000 -> "5").
std::string ScaledText(std::int64_t value);

// The name of a mode (0 idle, 1 charge, 2 discharge, 4 full) from StateNameTable; any other
// value shows as its decimal number.
std::string ModeText(std::uint32_t mode, Translate translate = nullptr);

// The short form's status word: protection bits 0..18, then fault bits 0..9 at bits 19..28;
// bit 29 has an empty row.
extern const std::array<telemetry::NameRow, 30> CombinedNameTable;

// Long form: "关机" when both words are 0; otherwise the protection names, one blank, then
// the fault names.
std::string LongStatusText(std::uint32_t protection, std::uint32_t fault,
                           Translate translate = nullptr);
// Short form: the names of the set bits of the combined word (empty for 0).
std::string ShortStatusText(std::uint32_t word, Translate translate = nullptr);
// Auto-saved records: the protection names directly followed by the fault names.
std::string AutoStatusText(std::uint32_t protection, std::uint32_t fault,
                           Translate translate = nullptr);

// The short form's combined word of a record decoded from it.
constexpr std::uint32_t ShortStatusWord(const HistoryRecord& r) noexcept {
    return (r.protection & kShortProtectionMask) | (r.fault << kShortFaultShift);
}

// ---- grids and CSV files

inline constexpr int kHistoryColumns = 29;
inline constexpr int kAutoColumns = 28;

// Row 0 of SG_HisAlarm and SG_AutoTSBSData, and their column widths.
extern const std::array<std::string_view, kHistoryColumns> kHistoryCaptions;
extern const std::array<int, kHistoryColumns> kHistoryColumnWidths;
extern const std::array<std::string_view, kAutoColumns> kAutoCaptions;
extern const std::array<int, kAutoColumns> kAutoColumnWidths;
// The header lines of the two CSV files.
extern const std::array<std::string_view, kHistoryColumns> kHistoryCsvHeader;
extern const std::array<std::string_view, kAutoColumns> kAutoCsvHeader;

// The cell of data row `row` (the record number, 1-based) in `column` of the grids. Without
// `translate` (the CSV files) the mode and status texts are the Chinese ones; the grids pass
// the translator of the window's language.
std::string HistoryCellText(const HistoryRecord& r, HistoryForm form, std::size_t row, int column,
                            Translate translate = nullptr);
std::string AutoCellText(const AutoRecord& r, std::size_t row, int column,
                         Translate translate = nullptr);

}  // namespace qor::records
