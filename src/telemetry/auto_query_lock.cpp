/*
 * Disables each control in kAutoQueryLocked while running, found by objectName under root. On stop
 * it re-enables them together with kAutoQueryStopEnables.
 */
#include "telemetry/auto_query_lock.h"

#include "widgets/control_names.h"
#include "widgets/named_controls.h"

namespace qor::telemetry {

void ApplyAutoQueryLock(QObject* root, bool running) {
    if (!root) return;
    for (const widgets::ControlName& control : widgets::kAutoQueryLocked)
        widgets::SetEnabledByName(root, control.name, !running);
    if (!running) widgets::SetEnabledByName(root, widgets::kAutoQueryStopEnables.name, true);
}

}  // namespace qor::telemetry
