// The arithmetic of the trend charts' axes and legends, without widgets: value ticks on round
// numbers (common/nice_scale.h), time ticks on round times, and the legend entries flowed into
// rows.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <span>
#include <vector>

#include "common/nice_scale.h"

namespace qor::trends {

// The value ticks are shared with the service report's charts.
using common::NiceScale;
using common::NiceTicks;

// The tick times inside from..to (ms since the epoch), on multiples of the smallest round step
// (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6, 12 h; 1, 2, 5, 10 ... days)
// that leaves at most `maxTicks` ticks; `utcOffsetMs` puts the ticks on round local times.
std::vector<qint64> TimeTicks(qint64 fromMs, qint64 toMs, int maxTicks, qint64 utcOffsetMs);

// Legend entries of the given sizes laid out left to right in rows `width` wide, a new row
// where the next entry would pass the right edge; `gap` apart both ways.
struct LegendFlow {
    std::vector<QRectF> entries;
    double height = 0;  // of all rows
};
LegendFlow FlowLegend(std::span<const QSizeF> entries, double width, double gap);

}  // namespace qor::trends
