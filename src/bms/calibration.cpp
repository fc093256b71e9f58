/*
 * Computes calibration values: the voltage K as a scaled ratio, and current lines fitted by least
 * squares over sampled and measured points. FitCurrent keeps only the points with both values
 * nonzero. It then fits one or two lines through running sums, scales K and truncates every result
 * to 64 bits, failing when a value does not fit.
 */
#include "bms/calibration.h"

#include <cmath>
#include <limits>
#include <vector>

namespace qor::bms {

namespace {

// Running sums of x, y, x² and xy, where x is the sampled value and y the measured one.
struct Sums {
    double x = 0;
    double y = 0;
    double xx = 0;
    double xy = 0;

    void add(const CalibrationPoint& p) {
        const double px = p.sampled;
        const double py = p.measured;
        x += px;
        y += py;
        xx += px * px;
        xy += px * py;
    }
};

struct Line {
    double k = 0;
    double b = 0;
};

// The line through the sums, divided by n (which need not be the number of points summed).
std::optional<Line> FitLine(const Sums& s, double n) {
    // Worked: points (1,2) and (2,4) with n = 2 give sums 3, 6, 5 and 10; d = 9 − 10 = −1, k = (18
    // − 20) ÷ −1 = 2, b = (6 − 3 × 2) ÷ 2 = 0.
    const double d = s.x * s.x - n * s.xx;
    if (d == 0) return std::nullopt;
    Line line;
    line.k = (s.x * s.y - n * s.xy) / d;
    line.b = (s.y - s.x * line.k) / n;
    return line;
}

std::optional<std::int64_t> Truncated(double v) {
    // 2^63 is exact in a double; every double below it in magnitude converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(v) || v >= kLimit || v <= -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

}  // namespace

std::int32_t VoltageK(std::int32_t measured, std::int32_t presentK, std::int32_t sampled) noexcept {
    if (sampled == 0) return kUnitK;
    // The multiplication is done unsigned, so an overflowing product wraps instead of being
    // undefined; for example 3300 × 10000 ÷ 3000 gives 11000.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(measured) *
                                                   static_cast<std::uint32_t>(presentK));
    // This quotient does not fit in 32 bits and is undefined in C++, so it is answered here
    // without dividing.
    if (product == std::numeric_limits<std::int32_t>::min() && sampled == -1) return product;
    return product / sampled;
}

std::optional<CurrentFit> FitCurrent(KbForm form, CurrentDirection direction,
                                     std::span<const CalibrationPoint> points) {
    std::vector<CalibrationPoint> used;
    for (const CalibrationPoint& p : points)
        if (p.sampled != 0 && p.measured != 0) used.push_back(p);
    const std::size_t n = used.size();
    if (n == 0) return std::nullopt;

    Line main;
    std::optional<Line> segment;
    if (n == 1) {
        main.k = static_cast<double>(used[0].measured) / used[0].sampled;
    } else if (form == KbForm::Short) {
        Sums s;
        for (const CalibrationPoint& p : used) s.add(p);
        const auto line = FitLine(s, static_cast<double>(n));
        if (!line) return std::nullopt;
        main = *line;
    } else {
        if (n < 4) return std::nullopt;
        Sums s;
        // The condition i + 4 < n takes points 0..n−5. The second loop starts at 2 and adds onto
        // the same sums, so when n is 7 or more, points 2..n−5 count in both passes.
        for (std::size_t i = 0; i + 4 < n; ++i) s.add(used[i]);
        segment = FitLine(s, static_cast<double>(n));
        if (!segment) return std::nullopt;
        for (std::size_t i = 2; i < n; ++i) s.add(used[i]);
        const auto line = FitLine(s, static_cast<double>(n));
        if (!line) return std::nullopt;
        main = *line;
    }

    const double sign = direction == CurrentDirection::Charge ? 1.0 : -1.0;
    CurrentFit fit;
    const auto k = Truncated(main.k * kUnitK);
    const auto b = Truncated(sign * main.b);
    if (!k || !b) return std::nullopt;
    fit.k = *k;
    fit.b = *b;
    if (segment) {
        fit.sk = Truncated(segment->k * kUnitK);
        fit.sb = Truncated(sign * segment->b);
        if (!fit.sk || !fit.sb) return std::nullopt;
    }
    return fit;
}

}  // namespace qor::bms
