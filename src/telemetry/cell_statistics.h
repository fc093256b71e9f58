// Derived values over the 16 cell voltages of a telemetry record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor::telemetry {

struct CellStatisticsResult {
    std::uint32_t average = 0;     // mV, integer division
    std::uint32_t difference = 0;  // mV, highest - lowest
    int highestCell = 1;           // 1..16
    int lowestCell = 1;            // 1..16

    friend bool operator==(const CellStatisticsResult&, const CellStatisticsResult&) = default;
};

// n = number of cells above 0; average = sum of all 16 / n (0 when n = 0). Highest and
// lowest are searched over the FIRST n cells by position (not over the positive ones), so a
// zero cell inside that range can be the lowest; ties keep the earlier cell.
CellStatisticsResult CellStatistics(const std::array<std::uint16_t, 16>& cells) noexcept;

// "第" followed by the cell number, as the statistics grid shows it.
std::string CellNumberText(int cell);

}  // namespace qor::telemetry
