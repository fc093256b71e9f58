// The level-of-detail reduction: at most two points per pixel column, and every column keeps
// its lowest and highest sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "trends/level_of_detail.h"

namespace qor::trends {
namespace {

struct Case {
    const char* name;
    std::vector<double> y;  // sample i lies at x = i
    double columnWidth;
};

std::vector<double> Flat(int n, double v) {
    return std::vector<double>(static_cast<std::size_t>(n), v);
}
std::vector<double> Ramp(int n) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) y.push_back(3000 + i * 0.5);
    return y;
}
std::vector<double> Spike(int n, int at, double v) {
    std::vector<double> y = Flat(n, 3300);
    y[static_cast<std::size_t>(at)] = v;
    return y;
}
std::vector<double> Saw(int n) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) y.push_back((i * 37) % 101 - 50);
    return y;
}

QList<QPointF> Reduce(const Case& c) {
    return ReduceMinMax(
        0, c.y.size(), [](std::size_t i) { return double(i); },
        [&](std::size_t i) { return c.y[i]; }, ColumnGrid{0, c.columnWidth});
}

TEST(LevelOfDetailTest, everyColumnKeepsItsLowestAndHighestSample) {
    const Case cases[] = {
        {"flat", Flat(10000, 3300), 100},
        {"one spike up", Spike(10000, 4321, 4200), 100},
        {"one spike down", Spike(10000, 9999, 2000), 100},
        {"spike at the first sample", Spike(5000, 0, 9000), 333},
        {"ramp", Ramp(10000), 100},
        {"saw", Saw(10000), 7.5},
        {"fewer samples than columns", Saw(50), 0.25},
        {"one sample", {42}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColumnGrid grid{0, c.columnWidth};
        const QList<QPointF> points = Reduce(c);

        std::map<std::int64_t, std::pair<double, double>> wanted;  // column -> low, high
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            auto [it, fresh] = wanted.try_emplace(grid.column(double(i)), c.y[i], c.y[i]);
            it->second.first = std::min(it->second.first, c.y[i]);
            it->second.second = std::max(it->second.second, c.y[i]);
        }
        std::map<std::int64_t, std::vector<QPointF>> got;
        for (const QPointF& p : points) {
            // Every point is a sample, unchanged.
            const auto i = static_cast<std::size_t>(p.x());
            ASSERT_EQ(double(i), p.x());
            ASSERT_LT(i, c.y.size());
            EXPECT_EQ(p.y(), c.y[i]);
            got[grid.column(p.x())].push_back(p);
        }
        EXPECT_TRUE(
            std::is_sorted(points.begin(), points.end(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }))
            << "points stay in time order";
        ASSERT_EQ(got.size(), wanted.size()) << "every column with samples has points";
        for (const auto& [column, lowHigh] : wanted) {
            const std::vector<QPointF>& ps = got[column];
            ASSERT_GE(ps.size(), 1u);
            EXPECT_LE(ps.size(), 2u) << "column " << column;
            const auto [lo, hi] = std::minmax_element(
                ps.begin(), ps.end(),
                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
            EXPECT_EQ(lo->y(), lowHigh.first) << "column " << column;
            EXPECT_EQ(hi->y(), lowHigh.second) << "column " << column;
        }
    }
}

TEST(LevelOfDetailTest, shapesOfTheResult) {
    // Fewer samples than columns: every sample is kept as it is.
    const Case few{"few", Saw(50), 0.25};
    const QList<QPointF> all = Reduce(few);
    ASSERT_EQ(all.size(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(all[i], QPointF(i, few.y[static_cast<std::size_t>(i)]));

    // Flat: one point per column, the column's first sample.
    const QList<QPointF> flat = Reduce({"flat", Flat(1000, 5), 100});
    EXPECT_EQ(flat, (QList<QPointF>{{0, 5},
                                    {100, 5},
                                    {200, 5},
                                    {300, 5},
                                    {400, 5},
                                    {500, 5},
                                    {600, 5},
                                    {700, 5},
                                    {800, 5},
                                    {900, 5}}));

    // A spike in a flat column: the column's first sample (its lowest) then the spike.
    const QList<QPointF> spike = Reduce({"spike", Spike(300, 150, 9999), 100});
    EXPECT_EQ(spike, (QList<QPointF>{{0, 3300}, {100, 3300}, {150, 9999}, {200, 3300}}));

    // A falling column gives its highest point first.
    const Case falling{"falling", {5, 4, 3, 2, 1}, 10};
    EXPECT_EQ(Reduce(falling), (QList<QPointF>{{0, 5}, {4, 1}}));

    EXPECT_TRUE(Reduce({"empty", {}, 1}).isEmpty());
}

TEST(LevelOfDetailTest, droppingColumnsKeepsTheNeighbourOfTheRange) {
    ColumnReducer r(ColumnGrid{0, 10});
    for (int x = 0; x < 50; ++x) r.add(x, x % 10 == 5 ? 100 : 0);  // a spike mid-column
    ASSERT_EQ(r.points().size(), 10);
    r.dropBefore(30);  // columns 0..2 go, but the last point before x = 30 stays
    EXPECT_EQ(r.points().first(), QPointF(25, 100));
    EXPECT_EQ(r.points().size(), 5);
    // The last column still grows after a drop.
    r.add(49.5, -1);
    EXPECT_EQ(r.points().last(), QPointF(49.5, -1));
    EXPECT_EQ(r.points()[r.points().size() - 2], QPointF(45, 100));

    r.dropBefore(1000);  // past the newest point: the newest one is kept
    EXPECT_EQ(r.points(), QList<QPointF>{QPointF(49.5, -1)});
    r.add(49.7, 200);
    EXPECT_EQ(r.points(), (QList<QPointF>{{49.5, -1}, {49.7, 200}}));
}

}  // namespace
}  // namespace qor::trends
