#include "telemetry/cell_statistics.h"

#include <gtest/gtest.h>

namespace qor::telemetry {
namespace {

using Cells = std::array<std::uint16_t, 16>;

Cells Filled(std::uint16_t value) {
    Cells cells;
    cells.fill(value);
    return cells;
}

Cells With(Cells cells, std::initializer_list<std::pair<int, std::uint16_t>> set) {
    for (const auto& [cell, value] : set) cells[static_cast<std::size_t>(cell - 1)] = value;
    return cells;
}

TEST(CellStatisticsTest, firstNCellsRule) {
    struct Case {
        const char* what;
        Cells cells;
        CellStatisticsResult expected;  // average, difference, highest cell, lowest cell
    };
    // V1..V14 = 3300 + k: sum 46305 over 14 cells.
    Cells fourteen{};
    for (int k = 1; k <= 14; ++k)
        fourteen[static_cast<std::size_t>(k - 1)] = static_cast<std::uint16_t>(3300 + k);

    const Case cases[] = {
        {"all zero", Filled(0), {0, 0, 1, 1}},
        {"all equal", Filled(3300), {3300, 0, 1, 1}},
        {"V15 and V16 zero: average over 14", fourteen, {46305 / 14, 13, 14, 1}},
        // n = 15: V3 = 0 counts as the lowest; V16 (far above and far below) is never looked at.
        {"zero cell inside the first n",
         With(Filled(3300), {{3, 0}, {16, 4000}}),
         {(3300 * 14 + 4000) / 15, 3300, 1, 3}},
        {"ties keep the earlier cell",
         With(Filled(3300), {{2, 3400}, {5, 3400}, {7, 3200}, {9, 3200}}),
         {(3300 * 12 + 3400 * 2 + 3200 * 2) / 16, 200, 2, 7}},
        // Only V16 positive: n = 1, the scan covers V1 alone.
        {"only the last cell positive", With(Filled(0), {{16, 3500}}), {3500, 0, 1, 1}},
        {"remainder dropped", With(Filled(0), {{1, 3}, {2, 4}}), {3, 1, 2, 1}},
        {"largest values do not overflow", Filled(65535), {65535, 0, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(CellStatistics(c.cells), c.expected) << c.what;
}

TEST(CellStatisticsTest, cellNumberText) {
    EXPECT_EQ(CellNumberText(1), "第1");
    EXPECT_EQ(CellNumberText(16), "第16");
}

}  // namespace
}  // namespace qor::telemetry
