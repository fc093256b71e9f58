// The tool's colours as plain values, for the logic that decides them without widgets; the
// widgets turn them into QColor (widgets/colours.h).
#pragma once

#include <cstdint>

namespace qor::common {

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kSuccessRgb{141, 217, 128};    // status line: completed actions
inline constexpr Rgb kFailureRgb{255, 106, 106};    // status line and log: refusals, failures
inline constexpr Rgb kLogGreenRgb{0, 128, 0};       // log line of a success
inline constexpr Rgb kSkyBlueRgb{166, 202, 240};    // status line before the first message
inline constexpr Rgb kDifferingRgb{255, 224, 128};  // a grid cell that differs from a file

}  // namespace qor::common
