#include "monitoring/telemetry_sink.h"

namespace qor::monitoring {

TelemetrySink::~TelemetrySink() = default;

}  // namespace qor::monitoring
