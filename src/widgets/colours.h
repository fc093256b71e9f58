// The colours of the status line and the logs.
#pragma once

#include <QColor>

namespace qor::widgets {

inline const QColor kSuccessColour{141, 217, 128};  // status line: completed actions
inline const QColor kFailureColour{255, 106, 106};  // status line and log: refusals, failures
inline const QColor kLogGreen{0, 128, 0};           // log line of a success
inline const QColor kSkyBlue{166, 202, 240};        // status line before the first message

}  // namespace qor::widgets
