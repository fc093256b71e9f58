#include "trends/trend_range.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace qor::trends {
namespace {

bool Before(const Sample& s, qint64 ms) {
    return s.timeMs() < ms;
}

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
    from_ = std::max(first, newest - span_);
    to_ = from_ + span_;
}

void TrendRange::update(std::span<const Sample> samples, qint64 nowMs) {
    if (following_) showNewest(samples, nowMs);
}

void TrendRange::follow(std::span<const Sample> samples, qint64 nowMs) {
    following_ = true;
    span_ = std::max<qint64>(kShortestSpanMs, to_ - from_);
    showNewest(samples, nowMs);
}

void TrendRange::setRange(qint64 fromMs, qint64 toMs) {
    if (toMs - fromMs < kShortestSpanMs) {
        const qint64 mid = fromMs / 2 + toMs / 2;
        fromMs = mid - kShortestSpanMs / 2;
        toMs = fromMs + kShortestSpanMs;
    }
    following_ = false;
    from_ = fromMs;
    to_ = toMs;
}

void TrendRange::zoom(double factor, qint64 atMs, std::span<const Sample> samples, qint64 nowMs) {
    const qint64 span = std::max<qint64>(kShortestSpanMs, qint64(double(to_ - from_) * factor));
    if (following_) {
        span_ = span;
        showNewest(samples, nowMs);
        return;
    }
    const double at = std::clamp(double(atMs), double(from_), double(to_));
    const double left = (at - double(from_)) / double(std::max<qint64>(1, to_ - from_));
    const qint64 from = qint64(at - left * double(span));
    setRange(from, from + span);
}

ColumnGrid TrendRange::grid(double pixelWidth) const {
    const double width = std::max(1.0, double(to_ - from_) / pixelWidth);
    return ColumnGrid{following_ ? 0.0 : double(from_), width};
}

void TrendRange::rebuild(std::span<const Sample> samples, double pixelWidth) {
    const ColumnGrid columns = grid(pixelWidth);
    // One sample beyond each edge, so the lines reach the edges of the plot.
    auto first = std::lower_bound(samples.begin(), samples.end(), from_, Before);
    auto last = std::upper_bound(first, samples.end(), to_, After);
    if (last != samples.end()) ++last;
    if (first != samples.begin()) {
        // The whole column of the sample before the range, reduced like the columns inside
        // and then dropped but for its last point: the same points as samples added one by
        // one while the range scrolled.
        const std::int64_t column = columns.column(double(std::prev(first)->timeMs()));
        const auto columnStart = qint64(std::ceil(columns.origin + double(column) * columns.width));
        first = std::lower_bound(samples.begin(), first, columnStart, Before);
        while (first != samples.begin() &&
               columns.column(double(std::prev(first)->timeMs())) == column)
            --first;
    }
    for (int i = 0; i < kSeriesCount; ++i) {
        ColumnReducer& r = reducers_[static_cast<std::size_t>(i)];
        r.reset(columns);
        for (auto it = first; it != last; ++it) r.add(double(it->timeMs()), SeriesValue(*it, i));
        r.dropBefore(double(from_));
    }
}

bool TrendRange::appendNewest(std::span<const Sample> samples) {
    const Sample& s = samples.back();
    const double x = double(s.timeMs());
    const ColumnReducer& first = reducers_[0];
    // The clock went back: the columns no longer grow at their end.
    if (!first.empty() && x < first.points().last().x()) return false;
    const qint64 oldFrom = from_;
    showNewest(samples, 0);  // not empty: the time now is not needed
    for (int i = 0; i < kSeriesCount; ++i) {
        ColumnReducer& r = reducers_[static_cast<std::size_t>(i)];
        r.add(x, SeriesValue(s, i));
        if (from_ != oldFrom) r.dropBefore(double(from_));
    }
    return true;
}

ValueRange TrendRange::valueRange(const std::function<bool(int series)>& included) const {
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
    const double margin = std::max(1.0, (high - low) * 0.05);
    return {low - margin, high + margin};
}

std::size_t NearestSample(std::span<const Sample> samples, qint64 timeMs) {
    auto it = std::lower_bound(samples.begin(), samples.end(), timeMs, Before);
    if (it == samples.end() ||
        (it != samples.begin() && timeMs - std::prev(it)->timeMs() < it->timeMs() - timeMs))
        it = std::prev(it);
    return static_cast<std::size_t>(it - samples.begin());
}

QString TimeAxisFormat(qint64 spanMs) {
    return spanMs <= 2LL * 24 * 3600 * 1000 ? QStringLiteral("HH:mm:ss")
                                            : QStringLiteral("MM-dd HH:mm");
}

}  // namespace qor::trends
