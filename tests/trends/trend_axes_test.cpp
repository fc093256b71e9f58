// The arithmetic of the trend charts' axes and legends: time ticks on round times, and legend
// entries flowed into rows that hold every entry within the width (the value ticks are tested
// with common/nice_scale).
#include "trends/trend_axes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cmath>
#include <string>
#include <vector>

namespace qor::trends {
namespace {

// Each case's first tick is the next round time at or after from. t0 is 22:13:20, so on 2 min
// steps the ticks are 22:14 to 22:22, five of them before 22:23:20. In UTC+8 the next local
// quarter hour is 100 s away, and on day steps the first tick is the next UTC midnight, 1 h 46 min
// 40 s away.
TEST(TimeTicks, roundTimesWithinTheRange) {
    constexpr qint64 s = 1000;
    constexpr qint64 min = 60 * s;
    constexpr qint64 h = 60 * min;
    constexpr qint64 t0 = 1'700'000'000'000;  // 22:13:20 UTC
    const struct {
        const char* name;
        qint64 from;
        qint64 to;
        int most;
        qint64 offset;
        qint64 first;
        qint64 step;
        int count;
    } cases[] = {
        {"ten minutes: 2 min", t0, t0 + 10 * min, 6, 0, t0 + 40 * s, 2 * min, 5},
        {"20 s: 5 s", t0 + 300, t0 + 20 * s + 300, 6, 0, t0 + 5 * s, 5 * s, 4},
        {"two seconds: 1 s", t0, t0 + 2 * s, 6, 0, t0, s, 3},
        {"an hour in UTC+8: on local quarter hours", t0, t0 + h, 6, 8 * h, t0 + 100 * s, 15 * min,
         4},
        {"three days: a day", t0, t0 + 72 * h, 6, 0, t0 + 1 * h + 46 * min + 40 * s, 24 * h, 3},
        {"a long record: a hundred days", t0, t0 + 400 * 24 * h, 6, 0, 19'700 * 24 * h,
         100 * 24 * h, 4},
    };
    for (const auto& c : cases) {
        const std::vector<qint64> ticks = TimeTicks(c.from, c.to, c.most, c.offset);
        ASSERT_FALSE(ticks.empty()) << c.name;
        EXPECT_LE(int(ticks.size()), c.most) << c.name;
        EXPECT_EQ(ticks.front(), c.first) << c.name;
        EXPECT_EQ(int(ticks.size()), c.count) << c.name;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i], c.from) << c.name;
            EXPECT_LE(ticks[i], c.to) << c.name;
            // Ticks are round in local time: the offset is added before the remainder, so with 8 h
            // a tick at t0 + 100 s falls on a local quarter hour.
            EXPECT_EQ((ticks[i] + c.offset) % c.step, 0) << c.name << " tick " << i;
            if (i > 0) {
                EXPECT_EQ(ticks[i] - ticks[i - 1], c.step) << c.name;
            }
        }
    }
    // A range whose end lies before its start has no ticks.
    EXPECT_TRUE(TimeTicks(10, 5, 6, 0).empty());
}

// The trend legends' entries (a swatch and a name), Chinese and English.
std::vector<QSizeF> Entries(std::initializer_list<double> widths) {
    std::vector<QSizeF> sizes;
    for (const double w : widths) sizes.emplace_back(w, 16);
    return sizes;
}

TEST(FlowLegend, everyEntryWholeWithinTheWidth) {
    std::vector<QSizeF> cells;
    // Nine entries 36 wide, seven 42 wide, then the spread's 62. With a gap of 4, a width of 380
    // holds the nine 36s in one row (356) but no 42 after them, then the seven 42s (318) but not
    // the 62, so three rows. At 120, three 36s (116) or two 42s fit per row, and the last 42
    // shares its row with the 62 (108), so seven rows.
    for (int i = 0; i < 16; ++i) cells.emplace_back(i < 9 ? 36 : 42, 16);
    cells.emplace_back(62, 16);  // "Spread" (or 压差)
    const struct {
        const char* name;
        std::vector<QSizeF> entries;
        double width;
        int rows;
    } cases[] = {
        {"17 cell entries, wide", cells, 900, 1},
        {"17 cell entries, half a 1024 window", cells, 380, 3},
        {"17 cell entries, narrow", cells, 120, 7},
        {"one entry wider than the rest", Entries({40, 200, 40}), 250, 2},
        {"an entry exactly filling the row", Entries({100, 96}), 200, 1},
        {"none", {}, 300, 0},
    };
    for (const auto& c : cases) {
        // The last argument is the gap between entries: 100 + 4 + 96 is exactly 200, which still
        // fits in one row.
        const LegendFlow flow = FlowLegend(c.entries, c.width, 4);
        ASSERT_EQ(flow.entries.size(), c.entries.size()) << c.name;
        double bottom = 0;
        int rows = 0;
        double lastTop = -1;
        for (std::size_t i = 0; i < flow.entries.size(); ++i) {
            const QRectF& r = flow.entries[i];
            EXPECT_EQ(r.size(), c.entries[i]) << c.name << " " << i;
            EXPECT_GE(r.left(), 0) << c.name << " " << i;
            EXPECT_LE(r.right(), c.width) << c.name << " " << i;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(r.intersects(flow.entries[j])) << c.name << " " << i << " " << j;
            // Rows are counted where the top changes, which holds only if entries are placed row
            // by row in order; lastTop starts at -1, so the first entry opens a row.
            if (r.top() != lastTop) ++rows;
            lastTop = r.top();
            bottom = std::max(bottom, r.bottom());
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        // The height is the lowest entry's bottom, and 0 when there are no entries.
        EXPECT_EQ(flow.height, bottom) << c.name;
    }
}

}  // namespace
}  // namespace qor::trends
