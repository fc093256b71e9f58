// Calibration arithmetic: the new voltage K from a measured and a sampled voltage, and the
// current fits (gain K and offset B, in the long block also the small-current segment SK and
// SB) from the points the user sampled and measured.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bms/kb_block.h"

namespace qor::bms {

// measured × presentK ÷ sampled in 32-bit signed arithmetic: the product wraps, the
// quotient is truncated toward zero. A sampled value of 0 gives kUnitK (there is nothing to
// divide by); INT32_MIN ÷ -1 wraps to INT32_MIN.
std::int32_t VoltageK(std::int32_t measured, std::int32_t presentK, std::int32_t sampled) noexcept;

// One calibration point: the module's sampled current and the measured one, in mA. A point
// with either value 0 is not used.
struct CalibrationPoint {
    std::int32_t sampled = 0;
    std::int32_t measured = 0;
};

enum class CurrentDirection : std::uint8_t { Charge, Discharge };

// What a successful fit writes, already scaled and truncated toward zero: K × 10000 and B
// (for discharge −B); SK and SB likewise when the long block's fit computed them.
struct CurrentFit {
    std::int64_t k = 0;
    std::int64_t b = 0;
    std::optional<std::int64_t> sk;
    std::optional<std::int64_t> sb;
};

// The fit of one direction over the points of its column (six for the long block, five for
// the short; the unused ones are skipped, the others keep their order). nullopt when the fit
// fails:
// - no usable point; a zero determinant;
// - long block with two or three usable points (its first pass needs four);
// - a result that is not a finite number inside 64 bits.
// Short block: least squares over all points (one point: K = y ÷ x, B = 0). Long block with
// n >= 4 points: a first pass over points 1..n−4 gives SK and SB, then the sums go on over
// points 3..n and give K and B; both passes divide by the total n, as the modules in the
// field were calibrated. With one point the long block gives K = y ÷ x, B = 0 and no SK/SB.
std::optional<CurrentFit> FitCurrent(KbForm form, CurrentDirection direction,
                                     std::span<const CalibrationPoint> points);

}  // namespace qor::bms
