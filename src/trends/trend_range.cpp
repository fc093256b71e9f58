/*
 * Holds the time range the trend charts show and a column reduction of every series inside it.
 * showNewest places the range at the newest sample; update, follow, setRange and zoom change
 * from_, to_, span_ and following_ through it or around it. rebuild reduces all series anew from
 * samples ordered by time, while appendNewest feeds one new sample to every reducer and scrolls,
 * returning false when the caller must rebuild instead. The free functions find the nearest
 * sample, the median sampling interval, the runs of points drawn as one line and the time label
 * format.
 */
#include "trends/trend_range.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace qor::trends {
namespace {

// Comparator for lower_bound: a sample goes before a time it is earlier than.
bool Before(const Sample& s, qint64 ms) {
    return s.timeMs() < ms;
}

// Comparator for upper_bound, which passes the time first.
bool After(qint64 ms, const Sample& s) {
    return ms < s.timeMs();
}

}  // namespace

void TrendRange::showNewest(std::span<const Sample> samples, qint64 nowMs) {
    if (samples.empty()) {
        from_ = nowMs - span_;
        to_ = nowMs;
        return;
    }
    const qint64 first = samples.front().timeMs();
    const qint64 newest = samples.back().timeMs();
    if (newest - first < span_) {
        // Fewer samples than the span: their own extent rather than a mostly empty axis.
        from_ = first;
        // Example: span_ 600000, samples at 0 and 500 give the range 0..2000, since to_ is
        // max(500, 0 + min(600000, 2000)).
        to_ = std::max(newest, first + std::min(span_, kShortestSpanMs));
        return;
    }
    from_ = newest - span_;
    to_ = newest;
}

void TrendRange::update(std::span<const Sample> samples, qint64 nowMs) {
    if (following_) showNewest(samples, nowMs);
}

void TrendRange::follow(std::span<const Sample> samples, qint64 nowMs) {
    following_ = true;
    // A range that shows every sample, shorter than the span, keeps the span.
    const bool showsAll = !samples.empty() && from_ <= samples.front().timeMs() &&
                          to_ >= samples.back().timeMs() && to_ - from_ < span_;
    // Example: range 0..2000, samples 0..500, span_ 600000 keeps 600000; a range 0..90000 that
    // misses some samples makes the span 90000.
    if (!showsAll) span_ = std::max<qint64>(kShortestSpanMs, to_ - from_);
    showNewest(samples, nowMs);
}

void TrendRange::setRange(qint64 fromMs, qint64 toMs) {
    if (toMs - fromMs < kShortestSpanMs) {
        // Halves are added so fromMs + toMs cannot overflow; 10000..10500 gives mid 10250 and the
        // range 9250..11250.
        const qint64 mid = fromMs / 2 + toMs / 2;
        fromMs = mid - kShortestSpanMs / 2;
        toMs = fromMs + kShortestSpanMs;
    }
    following_ = false;
    from_ = fromMs;
    to_ = toMs;
}

void TrendRange::zoom(double factor, qint64 atMs, std::span<const Sample> samples, qint64 nowMs) {
    // Example: a range 10000 ms wide zoomed by 0.5 becomes 5000 wide; by 0.1 it would be 1000 and
    // is raised to 2000.
    const qint64 span = std::max<qint64>(kShortestSpanMs, qint64(double(to_ - from_) * factor));
    if (following_) {
        // Zooming out while the samples do not fill the span keeps the span.
        span_ = factor > 1 ? std::max(span_, span) : span;
        showNewest(samples, nowMs);
        return;
    }
    const double at = std::clamp(double(atMs), double(from_), double(to_));
    // The share of the range before `at` stays the same; the max guards a zero-width range. Range
    // 0..10000, at 2500, factor 0.5: left 0.25, span 5000, new range 1250..6250.
    const double left = (at - double(from_)) / double(std::max<qint64>(1, to_ - from_));
    const qint64 from = qint64(at - left * double(span));
    setRange(from, from + span);
}

ColumnGrid TrendRange::grid(double pixelWidth) const {
    // Milliseconds per pixel column, at least 1; following, a 600000 ms span over 600 pixels gives
    // 1000 ms columns with origin 0.
    const double width =
        std::max(1.0, double(following_ ? span_ : to_ - from_) / std::max(1.0, pixelWidth));
    return ColumnGrid{following_ ? 0.0 : double(from_), width};
}

void TrendRange::rebuild(std::span<const Sample> samples, double pixelWidth) {
    const ColumnGrid columns = grid(pixelWidth);
    // One sample beyond each edge, so the lines reach the edges of the plot.
    auto first = std::lower_bound(samples.begin(), samples.end(), from_, Before);
    auto last = std::upper_bound(first, samples.end(), to_, After);
    // Takes in one sample past to_.
    if (last != samples.end()) ++last;
    if (first != samples.begin()) {
        // The whole column of the sample before the range, reduced like the columns inside
        // and then dropped but for its last point: the same points as samples added one by
        // one while the range scrolled.
        const std::int64_t column = columns.column(double(std::prev(first)->timeMs()));
        // First whole millisecond of that column; the loop below also steps back over earlier
        // samples that the grid still puts in the same column.
        const auto columnStart = qint64(std::ceil(columns.origin + double(column) * columns.width));
        first = std::lower_bound(samples.begin(), first, columnStart, Before);
        while (first != samples.begin() &&
               columns.column(double(std::prev(first)->timeMs())) == column)
            --first;
    }
    interval_ = SamplingInterval(std::span(first, last));
    for (int i = 0; i < kSeriesCount; ++i) {
        ColumnReducer& r = reducers_[static_cast<std::size_t>(i)];
        r.reset(columns);
        // Every reducer gets the same x values, so series stay aligned point for point.
        for (auto it = first; it != last; ++it) r.add(double(it->timeMs()), SeriesValue(*it, i));
        r.dropBefore(double(from_));
    }
}

bool TrendRange::appendNewest(std::span<const Sample> samples) {
    // samples must not be empty; only its last sample is new.
    const Sample& s = samples.back();
    const double x = double(s.timeMs());
    const ColumnReducer& first = reducers_[0];
    // The clock went back: the columns no longer grow at their end.
    if (!first.empty() && x < first.points().last().x()) return false;
    const qint64 oldFrom = from_;
    // Only the last 33 samples set the interval, so each append costs the same however long the
    // record is.
    constexpr std::size_t kRecent = 33;
    interval_ = SamplingInterval(samples.last(std::min(kRecent, samples.size())));
    showNewest(samples, 0);  // not empty: the time now is not needed
    for (int i = 0; i < kSeriesCount; ++i) {
        ColumnReducer& r = reducers_[static_cast<std::size_t>(i)];
        r.add(x, SeriesValue(s, i));
        // Trimmed only when the range actually moved.
        if (from_ != oldFrom) r.dropBefore(double(from_));
    }
    return true;
}

double TrendRange::lineBreakGap() const {
    // An unknown interval (0) breaks no line.
    if (interval_ <= 0) return std::numeric_limits<double>::infinity();
    // Example: interval 1000 ms and 500 ms columns give max(3000, 1000) = 3000 ms.
    return std::max(3 * interval_, 2 * reducers_[0].grid().width);
}

ValueRange TrendRange::valueRange(const std::function<bool(int series)>& included) const {
    // Start inverted: with no point in the range low stays above high, which selects 0..1.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (int i = 0; i < kSeriesCount; ++i) {
        if (!included(i)) continue;
        for (const QPointF& p : points(i)) {
            if (p.x() < double(from_) || p.x() > double(to_)) continue;
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    if (low > high) {
        low = 0;
        high = 1;
    }
    // Example: values 3200..3400 get a margin of 10, so 3190..3410; a flat line at 5 gets 1, so
    // 4..6.
    const double margin = std::max(1.0, (high - low) * 0.05);
    return {low - margin, high + margin};
}

std::size_t NearestSample(std::span<const Sample> samples, qint64 timeMs) {
    auto it = std::lower_bound(samples.begin(), samples.end(), timeMs, Before);
    // Steps back only when the earlier sample is strictly nearer: samples at 0 and 10, time 5
    // gives index 1; past the end gives the last index.
    if (it == samples.end() ||
        (it != samples.begin() && timeMs - std::prev(it)->timeMs() < it->timeMs() - timeMs))
        it = std::prev(it);
    return static_cast<std::size_t>(it - samples.begin());
}

double SamplingInterval(std::span<const Sample> samples) {
    if (samples.size() < 2) return 0;
    // At most this many spacings, evenly picked: the median of a long record stays cheap.
    constexpr std::size_t kMost = 4096;
    // Example: 10001 samples give stride 2, so every other spacing is used.
    const std::size_t stride = std::max<std::size_t>(1, (samples.size() - 1) / kMost);
    std::vector<qint64> spacings;
    spacings.reserve(std::min(samples.size(), kMost + 1));
    for (std::size_t i = 1; i < samples.size(); i += stride) {
        const qint64 d = samples[i].timeMs() - samples[i - 1].timeMs();
        // Zero and backward spacings (equal times, clock going back) are left out.
        if (d > 0) spacings.push_back(d);
    }
    if (spacings.empty()) return 0;
    const auto middle = spacings.begin() + std::ptrdiff_t(spacings.size() / 2);
    // For an even count this takes the upper of the two middle values.
    std::nth_element(spacings.begin(), middle, spacings.end());
    return double(*middle);
}

std::vector<std::pair<qsizetype, qsizetype>> LineRuns(const QList<QPointF>& points, double maxGap) {
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    qsizetype begin = 0;
    for (qsizetype i = 1; i <= points.size(); ++i) {
        // i == size closes the last run; an empty list yields no run. Points at x 0, 1, 2, 10 with
        // maxGap 3 give runs (0,3) and (3,4).
        if (i == points.size() || points[i].x() - points[i - 1].x() > maxGap) {
            runs.emplace_back(begin, i);
            begin = i;
        }
    }
    return runs;
}

QString TimeAxisFormat(qint64 spanMs) {
    // Two days are 172800000 ms.
    return spanMs <= 2LL * 24 * 3600 * 1000 ? QStringLiteral("HH:mm:ss")
                                            : QStringLiteral("MM-dd HH:mm");
}

}  // namespace qor::trends
