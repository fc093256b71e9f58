// Level of detail: a series is drawn with at most two points per pixel column, the lowest and
// the highest sample of the column in time order, so a one-sample spike stays visible at any
// zoom while a chart of 100,000 samples holds a few thousand points.
#pragma once

#include <QList>
#include <QPointF>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qor::trends {

// Pixel columns of equal width along x: column k holds origin + k*width <= x < origin +
// (k+1)*width. A fixed origin keeps the columns still while the visible range scrolls, so a
// new sample only touches the last column.
struct ColumnGrid {
    double origin = 0;
    double width = 1;  // > 0

    std::int64_t column(double x) const {
        return static_cast<std::int64_t>(std::floor((x - origin) / width));
    }
};

// The reduced points of one series, built one sample at a time (x never decreasing).
class ColumnReducer {
  public:
    explicit ColumnReducer(ColumnGrid grid = {}) : grid_(grid) {}

    // Forgets every point and starts over on `grid`.
    void reset(ColumnGrid grid);
    // Adds a sample: a new column gets its point, otherwise the last column's lowest and
    // highest points are updated (the first of equal values is kept).
    void add(double x, double y);
    // Drops the points of the columns before the column of `x`, but keeps the newest point
    // before it so the line still enters the range at its left edge.
    void dropBefore(double x);

    const QList<QPointF>& points() const { return points_; }
    const ColumnGrid& grid() const { return grid_; }
    bool empty() const { return points_.isEmpty(); }

  private:
    ColumnGrid grid_;
    QList<QPointF> points_;
    std::int64_t lastColumn_ = 0;
    QPointF low_;
    QPointF high_;
    int tail_ = 0;  // points of the last column at the end of points_ (1 or 2)
};

// The reduced points of samples [first, last) (x in non-decreasing order), read through
// x(i) and y(i).
template <class XAt, class YAt>
QList<QPointF> ReduceMinMax(std::size_t first, std::size_t last, XAt x, YAt y,
                            const ColumnGrid& grid) {
    ColumnReducer reducer(grid);
    for (std::size_t i = first; i < last; ++i) reducer.add(x(i), y(i));
    return reducer.points();
}

}  // namespace qor::trends
