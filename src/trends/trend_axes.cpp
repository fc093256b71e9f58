#include "trends/trend_axes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qor::trends {

double NiceScale::tick(int i) const {
    // The multiple itself, not low + i * step: no -0 and no 0.30000000000000004.
    const double k = std::round(low / step) + i;
    const double value = k * step;
    return value == 0 ? 0.0 : value;
}

NiceScale NiceTicks(double low, double high, int maxIntervals, double minStep) {
    maxIntervals = std::max(1, maxIntervals);
    if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
    if (high < low) std::swap(low, high);
    const double span = std::max(high - low, minStep > 0 ? minStep : 1e-9);
    double magnitude = std::pow(10.0, std::floor(std::log10(span / maxIntervals)));
    NiceScale scale;
    for (int guard = 0; guard < 64; ++guard) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * magnitude;
            if (step < minStep) continue;
            double k0 = std::floor(low / step);
            double k1 = std::ceil(high / step);
            if (k1 <= k0) {  // flat: one step each side
                k0 -= 1;
                k1 += 1;
            }
            if (k1 - k0 > maxIntervals) continue;
            scale.step = step;
            scale.ticks = int(k1 - k0) + 1;
            scale.low = k0 * step + 0.0;  // + 0.0: never -0
            scale.high = k1 * step + 0.0;
            scale.decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
            return scale;
        }
        magnitude *= 10;
    }
    return scale;
}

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
        if ((toMs - fromMs) / candidate + 1 <= maxTicks) {
            step = candidate;
            break;
        }
    }
    for (qint64 days = 10 * d; step == 0; days *= 10) {
        for (const qint64 m : {1, 2, 5})
            if (step == 0 && (toMs - fromMs) / (m * days) + 1 <= maxTicks) step = m * days;
    }
    // The first multiple of the step (in local time) at or after `fromMs`.
    const qint64 local = fromMs + utcOffsetMs;
    qint64 k = local / step;  // rounds towards zero: up for a negative time
    if (local > 0 && local % step != 0) ++k;
    for (qint64 t = k * step - utcOffsetMs; t <= toMs; t += step) ticks.push_back(t);
    return ticks;
}

LegendFlow FlowLegend(std::span<const QSizeF> entries, double width, double gap) {
    LegendFlow flow;
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (const QSizeF& size : entries) {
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
