// The time range the trend charts show and the reduced points of every series inside it.
// Following, the newest sample sits at the right edge of a range of span(); until the samples
// fill the span the range is their own extent (at least kShortestSpanMs from the first),
// otherwise the range stays where it was put.
// The points are the level-of-detail reduction of the samples in the range plus one beyond
// each edge, so the lines reach the edges of the plot; a sample added while following
// extends them without a rebuild. No widgets: the page draws what this holds.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "trends/level_of_detail.h"
#include "trends/trend_series.h"

namespace qor::trends {

// The lowest and highest value an axis shows.
struct ValueRange {
    double low = 0;
    double high = 1;
};

class TrendRange {
  public:
    // Width of the range while following, unless zoomed.
    static constexpr qint64 kDefaultSpanMs = 10 * 60 * 1000;
    // No range is narrower.
    static constexpr qint64 kShortestSpanMs = 2000;

    // Milliseconds since the epoch.
    qint64 from() const { return from_; }
    qint64 to() const { return to_; }
    qint64 span() const { return span_; }
    bool following() const { return following_; }
    bool contains(qint64 timeMs) const { return timeMs >= from_ && timeMs <= to_; }

    // The range of span() that ends at the newest of `samples` (at `nowMs` without samples),
    // following or not; the samples' own extent while it is shorter than span().
    void showNewest(std::span<const Sample> samples, qint64 nowMs);
    // showNewest() while following; a fixed range stays.
    void update(std::span<const Sample> samples, qint64 nowMs);
    // Starts following with the width of the range shown as the span (a range shorter than
    // the span that shows every sample keeps the span).
    void follow(std::span<const Sample> samples, qint64 nowMs);
    // Stops following; the range stays.
    void unfollow() { following_ = false; }
    // A fixed range; one narrower than kShortestSpanMs widens about its middle.
    void setRange(qint64 fromMs, qint64 toMs);
    // Zooms by `factor` (< 1 zooms in) about the time `atMs`, which keeps its place on the
    // axis (clamped into the range); while following, the newest sample stays at the right
    // edge.
    void zoom(double factor, qint64 atMs, std::span<const Sample> samples, qint64 nowMs);

    // Pixel columns of a plot `pixelWidth` wide over the range. Following, the columns hang on
    // a fixed origin and are span() wide over the plot, so they neither move as the range
    // scrolls nor change while it grows to the span.
    ColumnGrid grid(double pixelWidth) const;

    // Reduces every series anew over `samples` (ordered by time) for a plot `pixelWidth` wide.
    void rebuild(std::span<const Sample> samples, double pixelWidth);
    // While following: the last of `samples` was just added. Extends every series and scrolls
    // the range; false (nothing changed) when the points cannot grow at their end, because the
    // sample is older than the last point drawn: then a rebuild is due.
    bool appendNewest(std::span<const Sample> samples);

    const QList<QPointF>& points(int series) const {
        return reducers_[static_cast<std::size_t>(series)].points();
    }
    // The sampling interval found at the last rebuild or added sample (ms, 0 when unknown), and
    // the distance of two neighbouring points beyond which their line is broken: more than
    // three intervals, and no less than two pixel columns (neighbouring columns' points are
    // up to that far apart without a pause).
    double samplingInterval() const { return interval_; }
    double lineBreakGap() const;

    // The range of the points inside the time range of the series `included` picks, with a
    // margin of 5 % (at least 1) above and below; 0..1 before the margin when none.
    ValueRange valueRange(const std::function<bool(int series)>& included) const;

  private:
    qint64 from_ = 0;
    qint64 to_ = 0;
    qint64 span_ = kDefaultSpanMs;
    bool following_ = true;
    double interval_ = 0;
    std::array<ColumnReducer, kSeriesCount> reducers_;
};

// The index of the sample nearest to `timeMs` (the later one of two as near); `samples`
// ordered by time and not empty.
std::size_t NearestSample(std::span<const Sample> samples, qint64 timeMs);

// The usual spacing of `samples` (ordered by time): the median of the spacings between
// neighbours that are not at the same time (of evenly picked ones where there are many), ms;
// 0 with fewer than two distinct times.
double SamplingInterval(std::span<const Sample> samples);

// The runs [begin, end) of `points` (x increasing) to draw as one line each: a new run starts
// where a point is more than `maxGap` after the one before it.
std::vector<std::pair<qsizetype, qsizetype>> LineRuns(const QList<QPointF>& points, double maxGap);

// The time axis' label format for a range of `spanMs`: the time of day up to two days, else
// month, day and time.
QString TimeAxisFormat(qint64 spanMs);

}  // namespace qor::trends
