/*
 * Chooses round axis steps. NiceTicks tries 1, 2 and 5 times a power of ten, starting at the power
 * at or below span / maxIntervals and going up. It takes the first step that covers low..high in
 * at most maxIntervals intervals, and NiceScale::tick recomputes each tick as a whole multiple of
 * that step.
 */
#include "common/nice_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qor::common {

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
    // For example, 0..7 with 5 intervals: 7 / 5 = 1.4 gives magnitude 1. Step 1 needs 7 intervals
    // and is skipped. Step 2 gives k0 = 0 and k1 = 4, so 5 ticks up to 8.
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

}  // namespace qor::common
