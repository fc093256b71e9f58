// Logging category of the telemetry pages and their controller.
#pragma once

#include <QLoggingCategory>

namespace qor::telemetry {
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)
}
