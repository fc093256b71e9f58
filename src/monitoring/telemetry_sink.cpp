/*
 * Gives the sink an out-of-line destructor and a do-nothing recordErrors default.
 */
#include "monitoring/telemetry_sink.h"

namespace qor::monitoring {

TelemetrySink::~TelemetrySink() = default;

void TelemetrySink::recordErrors(std::string_view, std::uint64_t) {}

}  // namespace qor::monitoring
