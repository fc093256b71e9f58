/*
 * Defines the telemetry logging category, named qor.telemetry.
 */
#include "telemetry/telemetry_log.h"

namespace qor::telemetry {
Q_LOGGING_CATEGORY(lcTelemetry, "qor.telemetry")
}
