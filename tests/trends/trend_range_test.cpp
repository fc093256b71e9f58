// The time range of the trend charts: following the newest sample, fixed ranges, zoom, the
// pixel columns, and the reduced points kept in step as samples arrive (added one by one,
// they equal a full rebuild).
#include "trends/trend_range.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace qor::trends {
namespace {

constexpr qint64 kStart = 1'700'000'000'000;
// The default span shown while following, and the narrowest range that any setRange or zoom may
// leave.
constexpr qint64 kSpan = TrendRange::kDefaultSpanMs;
constexpr qint64 kShortest = TrendRange::kShortestSpanMs;

// A sample at ms whose values cycle with n: cell voltages of 3300 + i plus 0..10, current in steps
// of 100 from -2500 to 2400, temperatures 20..24, and SOC 50..89.
Sample At(qint64 ms, int n = 0) {
    telemetry::ModuleTelemetry t;
    for (std::size_t i = 0; i < t.V.size(); ++i)
        t.V[i] = static_cast<std::uint16_t>(3300 + int(i) + (n * 7 + int(i) * 3) % 11);
    t.I = (n % 50) * 100 - 2500;
    for (std::size_t i = 0; i < t.T.size(); ++i) t.T[i] = static_cast<std::int16_t>(20 + n % 5);
    t.SOC = static_cast<std::uint16_t>(50 + n % 40);
    return Sample::Of(t, 0, ms);
}

// Samples every `stepMs` from kStart.
std::vector<Sample> Every(qint64 stepMs, int count) {
    std::vector<Sample> samples;
    for (int n = 0; n < count; ++n) samples.push_back(At(kStart + n * stepMs, n));
    return samples;
}

// Each case starts a fresh TrendRange updated with its samples at kNow, runs act on it, then
// checks both edges and the follow mode.
struct RangeCase {
    const char* name;
    std::vector<Sample> samples;
    std::function<void(TrendRange&, std::span<const Sample>)> act;
    qint64 from;
    qint64 to;
    bool following;
};

TEST(TrendRange, followsFixesAndZoomsTheRange) {
    // The clock's time, which sets the range only when there are no samples to follow.
    constexpr qint64 kNow = kStart + 99'000;
    const auto none = [](TrendRange&, std::span<const Sample>) {};
    const RangeCase cases[] = {
        {"no samples: the span up to now", {}, none, kNow - kSpan, kNow, true},
        {"fewer samples than the span: their own extent", Every(1000, 5), none, kStart,
         kStart + 4000, true},
        {"a single sample: the shortest span from it", Every(1000, 1), none, kStart,
         kStart + kShortest, true},
        {"samples closer than the shortest span: the shortest span from the first", Every(100, 5),
         none, kStart, kStart + kShortest, true},
        {"samples just short of the span: their extent", Every(1000, 600), none, kStart,
         kStart + 599'000, true},
        {"samples filling the span exactly: the span", Every(1000, 601), none, kStart,
         kStart + kSpan, true},
        {"past the span: the newest sample at the right edge",
         {At(kStart), At(kStart + kSpan + 5000)},
         none,
         kStart + 5000,
         kStart + kSpan + 5000,
         true},
        {"a fixed range leaves the follow mode", Every(1000, 5),
         [](TrendRange& r, auto) { r.setRange(kStart + 100, kStart + 60'100); }, kStart + 100,
         kStart + 60'100, false},
        {"a fixed range narrower than the shortest widens about its middle",
         {},
         [](TrendRange& r, auto) { r.setRange(kStart + 1000, kStart + 1500); },
         kStart + 1250 - kShortest / 2,
         kStart + 1250 + kShortest / 2,
         false},
        {"a fixed range stays when samples arrive", Every(1000, 5),
         [](TrendRange& r, auto) {
             // The range is no longer following, so the samples a minute apart that arrive later
             // leave it alone.
             r.setRange(kStart, kStart + 10'000);
             const std::vector<Sample> more = Every(60'000, 30);
             r.update(more, kNow);
         },
         kStart, kStart + 10'000, false},
        {"zooming in while following keeps the newest sample at the right edge", Every(60'000, 30),
         [](TrendRange& r, std::span<const Sample> s) { r.zoom(0.5, kStart, s, kNow); },
         kStart + 29 * 60'000 - kSpan / 2, kStart + 29 * 60'000, true},
        {"zooming a fixed range keeps the time under the cursor in its place",
         {},
         [](TrendRange& r, std::span<const Sample> s) {
             // Halving 10 s gives 5 s. The cursor at 2500 lies a quarter into the range and stays
             // a quarter in: 2500 - 1250 = 1250, and 1250 + 5000 = 6250.
             r.setRange(kStart, kStart + 10'000);
             r.zoom(0.5, kStart + 2500, s, kNow);
         },
         kStart + 1250,
         kStart + 6250,
         false},
        {"the zoom's time is clamped into the range",
         {},
         [](TrendRange& r, std::span<const Sample> s) {
             // The cursor at 50 s is clamped to the right edge at 10 s, which stays put while the
             // width doubles to 20 s, giving -10 s to 10 s.
             r.setRange(kStart, kStart + 10'000);
             r.zoom(2.0, kStart + 50'000, s, kNow);
         },
         kStart - 10'000,
         kStart + 10'000,
         false},
        {"no zoom goes below the shortest span",
         {},
         [](TrendRange& r, std::span<const Sample> s) {
             // A hundredth of the width would leave 100 ms, so the width is held at the shortest
             // span, with the cursor's left edge kept in place.
             r.setRange(kStart, kStart + 10'000);
             r.zoom(0.01, kStart, s, kNow);
         },
         kStart,
         kStart + kShortest,
         false},
        {"following again takes the width shown as the span", Every(1000, 100),
         [](TrendRange& r, std::span<const Sample> s) {
             // The fixed range is 30 s wide, so following resumes with a 30 s span ending at the
             // newest sample, at 99 s.
             r.setRange(kStart + 10'000, kStart + 40'000);
             r.follow(s, kNow);
         },
         kStart + 99'000 - 30'000, kStart + 99'000, true},
        {"unticking the follow mode keeps the range", Every(1000, 5),
         [](TrendRange& r, auto) {
             // Unticking freezes the range at the samples' extent, 0 to 4 s, even as later samples
             // arrive.
             r.unfollow();
             const std::vector<Sample> more = Every(60'000, 30);
             r.update(more, kNow);
         },
         kStart, kStart + 4000, false},
        {"following again over a range of every sample keeps the span", Every(1000, 5),
         [](TrendRange& r, std::span<const Sample> s) {
             // A range that only covers the samples' own 4 s extent is not taken as a span, so the
             // default span returns once the 700 samples fill it.
             r.unfollow();
             r.follow(s, kNow);
             const std::vector<Sample> more = Every(1000, 700);
             r.update(more, kNow);
         },
         kStart + 699'000 - kSpan, kStart + 699'000, true},
        {"zooming out while the samples do not fill the span keeps the span", Every(1000, 20),
         [](TrendRange& r, std::span<const Sample> s) {
             // The 19 s shown is narrower than the span. Zooming out leaves the span as it was,
             // which the later samples show.
             r.zoom(1.25, kStart, s, kNow);
             const std::vector<Sample> more = Every(1000, 700);
             r.update(more, kNow);
         },
         kStart + 699'000 - kSpan, kStart + 699'000, true},
        {"zooming in while the samples do not fill the span shortens it", Every(1000, 21),
         [](TrendRange& r, std::span<const Sample> s) { r.zoom(0.5, kStart, s, kNow); },
         kStart + 10'000, kStart + 20'000, true},
        {"showing the newest moves a fixed range by the span, without following", Every(60'000, 30),
         [](TrendRange& r, std::span<const Sample> s) {
             // The width becomes the default span rather than the 10 s shown, and its right edge
             // is the newest sample, at 29 min.
             r.setRange(kStart, kStart + 10'000);
             r.showNewest(s, kNow);
         },
         kStart + 29 * 60'000 - kSpan, kStart + 29 * 60'000, false},
    };
    for (const RangeCase& c : cases) {
        TrendRange range;
        // The case's samples go in first, so act sees a range that is already following them.
        range.update(c.samples, kNow);
        c.act(range, c.samples);
        EXPECT_EQ(range.from(), c.from) << c.name;
        EXPECT_EQ(range.to(), c.to) << c.name;
        EXPECT_EQ(range.following(), c.following) << c.name;
    }
}

// While following, columns count from time 0, so a scrolling range moves its lines by whole
// columns; a fixed range counts its columns from its left edge.
TEST(TrendRange, columnsHangOnAFixedOriginOnlyWhileFollowing) {
    TrendRange range;
    const std::vector<Sample> samples = Every(1000, 5);
    range.update(samples, 0);
    EXPECT_EQ(range.grid(1000).origin, 0.0);
    // A column's width in ms is the range's width divided by the pixel count.
    EXPECT_EQ(range.grid(1000).width, double(kSpan) / 1000);
    range.setRange(kStart + 500, kStart + 1500);  // widened to the shortest span
    // The expected origin and width put the widened range at kStart to kStart + 2000, so 1000
    // pixels give columns of 2 ms.
    EXPECT_EQ(range.grid(1000).origin, double(kStart));
    EXPECT_EQ(range.grid(1000).width, 2.0);
    // A column is never narrower than a millisecond.
    EXPECT_EQ(range.grid(1e6).width, 1.0);
}

// Samples stepMs apart, count of them, drawn over pixelWidth columns.
struct GrowCase {
    const char* name;
    qint64 stepMs;
    int count;
    double pixelWidth;
};

// The points from `from` on.
QList<QPointF> From(const QList<QPointF>& points, qint64 from) {
    QList<QPointF> inside;
    for (const QPointF& p : points)
        if (p.x() >= double(from)) inside.append(p);
    return inside;
}

// Samples added one by one while following give the points a rebuild over all of them gives,
// also once the range scrolls and the older columns leave it; both enter the range from a
// point before its left edge. (Before the edge, where nothing is drawn, the two may differ:
// when the edge lies inside a column, samples added one by one keep the last point of the
// column before it as well.)
TEST(TrendRange, samplesAddedOneByOneEqualARebuild) {
    const GrowCase cases[] = {
        {"fewer samples than pixels", 1000, 50, 1000},
        {"many samples per pixel column", 250, 6000, 300},
        {"the range scrolls past its span", 7000, 300, 200},
        {"one column for each sample as it scrolls", 5000, 400, 2000},
    };
    for (const GrowCase& c : cases) {
        const std::vector<Sample> all = Every(c.stepMs, c.count);
        TrendRange grown;
        // grown starts following with no samples and an empty rebuild. It then takes each prefix
        // of the samples in turn, as a live store grows, and every append must be accepted without
        // asking for a rebuild.
        grown.update({}, kStart);
        grown.rebuild({}, c.pixelWidth);
        for (std::size_t n = 1; n <= all.size(); ++n)
            ASSERT_TRUE(grown.appendNewest(std::span(all).first(n))) << c.name << " " << n;

        TrendRange built;
        // built sees all samples at once and is rebuilt over them.
        built.update(all, 0);
        built.rebuild(all, c.pixelWidth);
        EXPECT_EQ(grown.from(), built.from()) << c.name;
        // The range has scrolled when its left edge lies past the first sample; only then do
        // points lie before the edge.
        const bool scrolled = all.front().timeMs() < built.from();
        for (int s = 0; s < kSeriesCount; ++s) {
            ASSERT_EQ(From(grown.points(s), built.from()), From(built.points(s), built.from()))
                << c.name << " series " << s;
            EXPECT_EQ(grown.points(s).front().x() < double(built.from()), scrolled) << c.name;
            // The one extra point grown may keep is the last point of the column before the edge.
            EXPECT_LE(grown.points(s).size(), built.points(s).size() + 1) << c.name;
            EXPECT_EQ(built.points(s).front().x() < double(built.from()), scrolled) << c.name;
        }
        // At most two points per pixel column, plus four.
        EXPECT_LE(built.points(0).size(), qsizetype(2 * c.pixelWidth + 4)) << c.name;
    }
}

// A sample at 3.5 s that follows one at 9 s cannot extend the points, so appendNewest returns
// false and changes nothing; the caller must then rebuild.
TEST(TrendRange, aSampleOlderThanTheLastPointAsksForARebuild) {
    std::vector<Sample> samples = Every(1000, 10);
    TrendRange range;
    range.update(samples, 0);
    range.rebuild(samples, 1000);
    const QList<QPointF> before = range.points(0);
    samples.push_back(At(kStart + 3500, 99));  // the clock went back
    EXPECT_FALSE(range.appendNewest(samples));
    EXPECT_EQ(range.points(0), before);
}

TEST(TrendRange, aRebuildReachesOneSampleBeyondEachEdge) {
    const std::vector<Sample> samples = Every(1000, 100);
    TrendRange range;
    // Ten seconds over 1000 pixels gives 10 ms columns, so each sample, a second apart, is its own
    // point. The 11 samples from 10 s to 20 s, plus one beyond each edge at 9 s and 21 s, make 13.
    range.setRange(kStart + 10'000, kStart + 20'000);
    range.rebuild(samples, 1000);  // ten columns a second: every sample its own point
    for (const int s : {0, kSpreadSeries, kCurrentSeries, kSocSeries}) {
        const QList<QPointF>& points = range.points(s);
        ASSERT_EQ(points.size(), 13) << s;
        EXPECT_EQ(points.front().x(), double(kStart + 9000)) << s;
        EXPECT_EQ(points.back().x(), double(kStart + 21'000)) << s;
        EXPECT_EQ(points.front().y(), SeriesValue(samples[9], s)) << s;
    }
}

TEST(TrendRange, valueRangeSpansTheChosenSeriesInsideTheRangeWithAMargin) {
    std::vector<Sample> samples;
    for (int n = 0; n < 30; ++n) {
        Sample s = At(kStart + n * 1000, n);
        // Sample 0 has SOC 5 and lies outside the range, so fitting it would show up in the low
        // edge.
        s.SOC = static_cast<std::uint16_t>(n == 0 ? 5 : 40 + n);  // 5 lies before the range
        s.I = 100 * n;
        samples.push_back(s);
    }
    TrendRange range;
    range.setRange(kStart + 10'000, kStart + 20'000);
    range.rebuild(samples, 1000);

    const struct {
        const char* name;
        std::function<bool(int)> included;
        double low;
        double high;
    } cases[] = {
        // The samples beyond the edges are drawn but not fitted; the margin is at least 1.
        {"SOC 50..60", [](int s) { return s == kSocSeries; }, 49, 61},
        {"current 1000..2000: 5 %", [](int s) { return s == kCurrentSeries; }, 950, 2050},
        {"both", [](int s) { return s == kSocSeries || s == kCurrentSeries; }, -47.5, 2097.5},
        {"none: 0..1", [](int) { return false; }, -1, 2},
    };
    for (const auto& c : cases) {
        // The margin is 5 % of the fitted extent and at least 1. SOC 50..60 gets 1 (5 % of 10 is
        // 0.5), and current 1000..2000 gets 50. Both together span 50..2000 and get 97.5, and
        // nothing fitted gives 0..1 widened by 1.
        const ValueRange r = range.valueRange(c.included);
        EXPECT_DOUBLE_EQ(r.low, c.low) << c.name;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.name;
    }
}

TEST(TrendRange, nearestSampleAndTheTimeAxisFormat) {
    const std::vector<Sample> samples = {At(1000), At(2000), At(4000)};
    const struct {
        qint64 timeMs;
        std::size_t index;
    } nearest[] = {{0, 0},    {1000, 0}, {1499, 0}, {1500, 1}, {2999, 1},
                   {3000, 2}, {3001, 2}, {4000, 2}, {9000, 2}};
    // A time halfway between two samples goes to the later one: 1500 is sample 1 and 3000 is
    // sample 2. Times before the first sample or after the last take the end sample.
    for (const auto& c : nearest) EXPECT_EQ(NearestSample(samples, c.timeMs), c.index) << c.timeMs;

    constexpr qint64 kTwoDays = 2LL * 24 * 3600 * 1000;
    // Ranges up to two days show the time of day only; one ms more adds the month and day.
    EXPECT_EQ(TimeAxisFormat(kShortest), "HH:mm:ss");
    EXPECT_EQ(TimeAxisFormat(kTwoDays), "HH:mm:ss");
    EXPECT_EQ(TimeAxisFormat(kTwoDays + 1), "MM-dd HH:mm");
}

// The usual spacing of the samples and the runs of points drawn as one line: a pause of more
// than three intervals breaks the line.
TEST(TrendRange, linesBreakWhereTheSamplesPause) {
    const auto times = [](std::initializer_list<qint64> offsets) {
        std::vector<Sample> samples;
        for (const qint64 t : offsets) samples.push_back(At(kStart + t));
        return samples;
    };
    const struct {
        const char* name;
        std::vector<Sample> samples;
        double interval;
    } intervals[] = {
        {"none", {}, 0},
        {"one sample", times({0}), 0},
        {"even", times({0, 1000, 2000, 3000}), 1000},
        {"a pause does not move the median", times({0, 1000, 2000, 60'000, 61'000, 62'000}), 1000},
        {"samples at the same time are no spacing", times({0, 0, 0, 500, 1000, 1500}), 500},
        {"all at one time", times({0, 0, 0}), 0},
        {"jitter", times({0, 990, 2010, 3000, 4005, 5000}), 995},
    };
    // The interval is the median of the positive spacings. The jitter case's 990, 1020, 990, 1005
    // and 995 sort to a middle of 995. Spacings of 0 are dropped, and with none left the interval
    // is 0.
    for (const auto& c : intervals) EXPECT_EQ(SamplingInterval(c.samples), c.interval) << c.name;
    // A long record: evenly picked spacings still find the usual one.
    EXPECT_EQ(SamplingInterval(Every(250, 100'000)), 250);

    using Runs = std::vector<std::pair<qsizetype, qsizetype>>;
    const auto points = [](std::initializer_list<double> xs) {
        QList<QPointF> p;
        for (const double x : xs) p.append(QPointF(x, 1));
        return p;
    };
    const struct {
        const char* name;
        QList<QPointF> points;
        double maxGap;
        Runs runs;
    } cases[] = {
        {"no points", {}, 3000, {}},
        {"one point", points({0}), 3000, {{0, 1}}},
        {"no pause", points({0, 1000, 2000, 3000}), 3000, {{0, 4}}},
        {"exactly three intervals still joins", points({0, 1000, 4000, 5000}), 3000, {{0, 4}}},
        {"a pause", points({0, 1000, 2000, 60'000, 61'000}), 3000, {{0, 3}, {3, 5}}},
        {"a lone sample between pauses",
         points({0, 1000, 30'000, 90'000, 91'000}),
         3000,
         {{0, 2}, {2, 3}, {3, 5}}},
        {"no interval known: never broken",
         points({0, 1e9}),
         std::numeric_limits<double>::infinity(),
         {{0, 2}}},
    };
    // Runs are half-open index pairs. A gap equal to maxGap joins and a longer one breaks, so the
    // lone sample at 30 s, 29 s and 60 s from its neighbours, is a run of one.
    for (const auto& c : cases) EXPECT_EQ(LineRuns(c.points, c.maxGap), c.runs) << c.name;
}

TEST(TrendRange, theBreakGapIsThreeIntervalsAndNoLessThanTwoColumns) {
    // Two blocks a second apart, 0..99 s and 400..499 s, leave a pause of 301 s between them.
    std::vector<Sample> samples = Every(1000, 100);
    for (int n = 0; n < 100; ++n) samples.push_back(At(kStart + 400'000 + n * 1000, n));
    TrendRange range;
    range.setRange(kStart, kStart + 500'000);
    range.rebuild(samples, 1000);  // columns of 500 ms
    // Here the gap is three intervals: 3 × 1000 = 3000.
    EXPECT_EQ(range.samplingInterval(), 1000);
    EXPECT_EQ(range.lineBreakGap(), 3000);
    // The pause of 301 s splits every series into two runs.
    EXPECT_EQ(LineRuns(range.points(0), range.lineBreakGap()).size(), 2u);
    // At 10 s columns the gap becomes two columns, 20 s, since three intervals would be shorter;
    // the 301 s pause still breaks the line.
    range.rebuild(samples, 50);  // columns of 10 s: neighbouring points up to 20 s apart
    EXPECT_EQ(range.lineBreakGap(), 20'000);
    EXPECT_EQ(LineRuns(range.points(0), range.lineBreakGap()).size(), 2u);

    TrendRange empty;
    empty.rebuild({}, 1000);
    // With no interval known the gap is infinite, so lines never break.
    EXPECT_EQ(empty.lineBreakGap(), std::numeric_limits<double>::infinity());
    // While following, the interval follows the newest samples.
    TrendRange following;
    following.update({}, kStart);
    following.rebuild({}, 1000);
    const std::vector<Sample> live = Every(200, 50);
    // The samples are appended one by one, so the interval comes from these 200 ms samples.
    for (std::size_t n = 1; n <= live.size(); ++n)
        ASSERT_TRUE(following.appendNewest(std::span(live).first(n)));
    EXPECT_EQ(following.samplingInterval(), 200);
}

}  // namespace
}  // namespace qor::trends
