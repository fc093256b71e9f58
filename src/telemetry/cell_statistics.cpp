#include "telemetry/cell_statistics.h"

namespace qor::telemetry {

CellStatisticsResult CellStatistics(const std::array<std::uint16_t, 16>& cells) noexcept {
    std::uint32_t sum = 0;
    std::size_t positive = 0;
    for (const std::uint16_t v : cells) {
        sum += v;
        if (v > 0) ++positive;
    }
    CellStatisticsResult result;
    if (positive == 0) return result;
    result.average = sum / static_cast<std::uint32_t>(positive);

    std::uint16_t highest = cells[0];
    std::uint16_t lowest = cells[0];
    // The first `positive` cells by position: a zero cell inside that range counts, a
    // positive cell beyond it does not.
    for (std::size_t i = 0; i < positive; ++i) {
        if (cells[i] > highest) {
            highest = cells[i];
            result.highestCell = static_cast<int>(i) + 1;
        }
        if (cells[i] < lowest) {
            lowest = cells[i];
            result.lowestCell = static_cast<int>(i) + 1;
        }
    }
    result.difference = static_cast<std::uint32_t>(highest - lowest);
    return result;
}

std::string CellNumberText(int cell) {
    return "第" + std::to_string(cell);
}

}  // namespace qor::telemetry
