// The arithmetic of the trend charts' axes and legends, without widgets: value ticks on round
// numbers, time ticks on round times, and the legend entries flowed into rows.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QtGlobal>
#include <span>
#include <vector>

namespace qor::trends {

// A value axis whose ticks are the multiples of `step` from `low` to `high`.
struct NiceScale {
    double low = 0;
    double high = 1;
    double step = 1;           // 1, 2 or 5 times a power of ten
    int ticks = 2;             // (high - low) / step + 1
    int decimals = 0;          // digits after the point the labels need
    double tick(int i) const;  // the i-th tick from the bottom, never -0
};

// The scale with the smallest step (never below `minStep`) that covers low..high in at most
// `maxIntervals` steps. A flat or empty range (high <= low) gets one step each side.
NiceScale NiceTicks(double low, double high, int maxIntervals, double minStep);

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
