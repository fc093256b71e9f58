// The arithmetic of the trend charts' axes and legends: value ticks on round numbers (no
// "-0", ticks on multiples of the step), time ticks on round times, and legend entries flowed
// into rows that hold every entry within the width.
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

QStringList TickLabels(const NiceScale& s) {
    QStringList labels;
    for (int i = 0; i < s.ticks; ++i) labels << QString::number(s.tick(i), 'f', s.decimals);
    return labels;
}

std::string Labels(const NiceScale& s) {
    return TickLabels(s).join(QStringLiteral(", ")).toStdString();
}

TEST(NiceTicks, roundStepsOnMultiplesOfTheStep) {
    const struct {
        const char* name;
        double low;
        double high;
        double minStep;
        const char* labels;
    } cases[] = {
        {"typical cell voltages", 3345.5, 3357.6, 1,
         "3344, 3346, 3348, 3350, 3352, 3354, 3356, 3358"},
        {"cell voltages a little wider: the next step", 3345.5, 3361.2, 1,
         "3345, 3350, 3355, 3360, 3365"},
        {"cells over a wide range", 2790, 3651, 1, "2600, 2800, 3000, 3200, 3400, 3600, 3800"},
        {"a spread of tens of mV", 4.2, 37.9, 1, "0, 5, 10, 15, 20, 25, 30, 35, 40"},
        {"a spread of a hundred mV", 4.2, 97.9, 1, "0, 20, 40, 60, 80, 100"},
        {"a tiny range stays on whole units", 3300.2, 3300.9, 1, "3300, 3301"},
        {"a tiny range with fractions allowed", 0.12, 0.47, 0.01,
         "0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50"},
        {"a flat series: one step each side", 3300, 3300, 1, "3299, 3300, 3301"},
        {"an empty chart (0..1 with its margin)", -1, 2, 1, "-1, 0, 1, 2"},
        {"negative currents", -18050, -2040, 1, "-20000, -15000, -10000, -5000, 0"},
        {"a small negative current", -2625, -2375, 1,
         "-2650, -2600, -2550, -2500, -2450, -2400, -2350"},
        {"currents across zero", -2600, 2500, 1, "-3000, -2000, -1000, 0, 1000, 2000, 3000"},
        {"a fraction across zero never shows -0", -0.3, 0.3, 0.01,
         "-0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3"},
        {"SOC with its margin", -5, 105, 1, "-20, 0, 20, 40, 60, 80, 100, 120"},
        {"swapped ends", 10, 0, 1, "0, 2, 4, 6, 8, 10"},
    };
    for (const auto& c : cases) {
        const NiceScale s = NiceTicks(c.low, c.high, 8, c.minStep);
        EXPECT_EQ(Labels(s), c.labels) << c.name;
        EXPECT_LE(s.low, std::min(c.low, c.high)) << c.name;
        EXPECT_GE(s.high, std::max(c.low, c.high)) << c.name;
        EXPECT_EQ(s.tick(0), s.low) << c.name;
        EXPECT_EQ(s.tick(s.ticks - 1), s.high) << c.name;
        for (const QString& label : TickLabels(s))
            EXPECT_FALSE(QRegularExpression(QStringLiteral("^-0(\\.0*)?$")).match(label).hasMatch())
                << c.name;
    }
}

TEST(NiceTicks, theStepIsOneTwoOrFiveTimesAPowerOfTenWithinTheIntervals) {
    for (const double span : {0.7, 3.0, 11.0, 47.0, 130.0, 999.0, 12345.0, 1e6}) {
        for (const int most : {3, 6, 10}) {
            const NiceScale s = NiceTicks(1000, 1000 + span, most, 1);
            const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step)));
            EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << span << " " << most;
            EXPECT_LE(s.ticks - 1, most) << span << " " << most;
            EXPECT_GE(s.step, 1);
            EXPECT_EQ(std::fmod(s.low, s.step), 0) << span;
        }
    }
}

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
            EXPECT_EQ((ticks[i] + c.offset) % c.step, 0) << c.name << " tick " << i;
            if (i > 0) {
                EXPECT_EQ(ticks[i] - ticks[i - 1], c.step) << c.name;
            }
        }
    }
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
            if (r.top() != lastTop) ++rows;
            lastTop = r.top();
            bottom = std::max(bottom, r.bottom());
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(flow.height, bottom) << c.name;
    }
}

}  // namespace
}  // namespace qor::trends
