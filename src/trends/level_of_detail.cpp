#include "trends/level_of_detail.h"

#include <algorithm>

namespace qor::trends {

void ColumnReducer::reset(ColumnGrid grid) {
    grid_ = grid;
    points_.clear();
    tail_ = 0;
}

void ColumnReducer::add(double x, double y) {
    const QPointF p(x, y);
    const std::int64_t column = grid_.column(x);
    if (tail_ == 0 || column != lastColumn_) {
        lastColumn_ = column;
        low_ = high_ = p;
        points_.append(p);
        tail_ = 1;
        return;
    }
    bool changed = false;
    if (y < low_.y()) {
        low_ = p;
        changed = true;
    }
    if (y > high_.y()) {
        high_ = p;
        changed = true;
    }
    if (!changed) return;
    points_.resize(points_.size() - tail_);
    if (low_.x() <= high_.x()) {
        points_.append(low_);
        points_.append(high_);
    } else {
        points_.append(high_);
        points_.append(low_);
    }
    tail_ = 2;
}

void ColumnReducer::dropBefore(double x) {
    const std::int64_t column = grid_.column(x);
    // First point in the column of x or later; the one before it stays.
    const auto inside = std::find_if(points_.cbegin(), points_.cend(), [&](const QPointF& p) {
        return grid_.column(p.x()) >= column;
    });
    const qsizetype keepFrom = std::max<qsizetype>(0, (inside - points_.cbegin()) - 1);
    if (keepFrom == 0) return;
    // The last column's points stay at the end, so the tail is untouched unless every point
    // goes; at least the newest point before x is kept.
    points_.remove(0, std::min(keepFrom, points_.size() - 1));
    tail_ = std::min<int>(tail_, static_cast<int>(points_.size()));
}

}  // namespace qor::trends
