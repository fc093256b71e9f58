// The controls the automatic query disables while it runs, so that no other command
// competes with its queries (names in widgets/control_names.h). They are found by
// objectName under the window, widgets and actions alike, so controls that pages create
// later are covered once they exist.
#pragma once

class QObject;

namespace qor::telemetry {

// running: disables every locked control under root; not running: enables them and the
// control the stop enables too.
void ApplyAutoQueryLock(QObject* root, bool running);

}  // namespace qor::telemetry
