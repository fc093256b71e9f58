// Value axes on round numbers, for every chart of the tool (the trend page, the service
// report): ticks on the multiples of a 1, 2 or 5 times 10^n step, each labelled with its exact
// value, so a gridline never carries a rounded label of an uneven step.
#pragma once

namespace qor::common {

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

}  // namespace qor::common
