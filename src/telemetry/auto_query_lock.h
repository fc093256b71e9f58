// The controls the automatic query disables while it runs, so that no other command
// competes with its queries. They are found by objectName under the window, widgets and
// actions alike, so controls that pages create later are covered once they exist.
#pragma once

#include <span>
#include <string_view>

class QObject;

namespace qor::telemetry {

// Disabled when the automatic query starts and enabled again when it stops.
std::span<const std::string_view> AutoQueryLockedControls() noexcept;

// Left enabled during the run and enabled at the stop.
inline constexpr std::string_view kAutoQueryStopEnables = "B_Checkdistime";

// running: disables every locked control under root; not running: enables them and
// kAutoQueryStopEnables. Names without a control under root are skipped.
void ApplyAutoQueryLock(QObject* root, bool running);

}  // namespace qor::telemetry
