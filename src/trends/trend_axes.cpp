/*
 * Works out chart tick times and legend placement. TimeTicks takes the first round step that fits
 * and walks its multiples, aligned in local time. FlowLegend wraps the entries into rows.
 */
#include "trends/trend_axes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qor::trends {

std::vector<qint64> TimeTicks(qint64 fromMs, qint64 toMs, int maxTicks, qint64 utcOffsetMs) {
    std::vector<qint64> ticks;
    if (toMs < fromMs || maxTicks < 1) return ticks;
    constexpr qint64 s = 1000;
    constexpr qint64 min = 60 * s;
    constexpr qint64 h = 60 * min;
    constexpr qint64 d = 24 * h;
    static constexpr std::array<qint64, 20> kSteps = {
        s,        2 * s,    5 * s, 10 * s, 15 * s, 30 * s, min,    2 * min, 5 * min, 10 * min,
        15 * min, 30 * min, h,     2 * h,  3 * h,  6 * h,  12 * h, d,       2 * d,   5 * d};
    qint64 step = 0;
    for (const qint64 candidate : kSteps) {
        // A step fits when the range holds at most maxTicks of its multiples; for 60,000 ms and
        // maxTicks 7, 1 s gives 61 ticks and 10 s is the first to give 7.
        if ((toMs - fromMs) / candidate + 1 <= maxTicks) {
            step = candidate;
            break;
        }
    }
    // Past 5 days the steps go 10, 20, 50, 100 days and so on until one fits.
    for (qint64 days = 10 * d; step == 0; days *= 10) {
        for (const qint64 m : {1, 2, 5})
            if (step == 0 && (toMs - fromMs) / (m * days) + 1 <= maxTicks) step = m * days;
    }
    // The first multiple of the step (in local time) at or after `fromMs`.
    const qint64 local = fromMs + utcOffsetMs;
    qint64 k = local / step;  // rounds towards zero: up for a negative time
    if (local > 0 && local % step != 0) ++k;
    // Subtracting the offset turns each local multiple back into UTC.
    for (qint64 t = k * step - utcOffsetMs; t <= toMs; t += step) ticks.push_back(t);
    return ticks;
}

LegendFlow FlowLegend(std::span<const QSizeF> entries, double width, double gap) {
    LegendFlow flow;
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const QSizeF& size : entries) {
        // At x 0 an entry wider than the row still goes on it, so no row is left empty.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        flow.entries.emplace_back(x, y, size.width(), size.height());
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    flow.height = entries.empty() ? 0 : y + rowHeight;
    return flow;
}

}  // namespace qor::trends
