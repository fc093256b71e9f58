// The colours of the status line, the logs and the marked grid cells.
#pragma once

#include <QColor>

#include "common/colours.h"

namespace qor::widgets {

inline QColor ToQColor(common::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

inline const QColor kSuccessColour = ToQColor(common::kSuccessRgb);
inline const QColor kFailureColour = ToQColor(common::kFailureRgb);
inline const QColor kLogGreen = ToQColor(common::kLogGreenRgb);
inline const QColor kSkyBlue = ToQColor(common::kSkyBlueRgb);
inline const QColor kDifferingColour = ToQColor(common::kDifferingRgb);

}  // namespace qor::widgets
