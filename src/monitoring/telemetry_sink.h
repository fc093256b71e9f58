// What a field monitor (the MQTT publisher, the metrics service) is handed by whoever reads
// the module (`watch`, the window's telemetry service). Every call comes from the reading
// thread and must return at once: a monitor copies what it needs and never waits on the
// network here.
#pragma once

#include <QtGlobal>
#include <string_view>

#include "monitoring/module_identity.h"
#include "telemetry/module_telemetry.h"

namespace qor::monitoring {

// Why an answer did not come; the `reason` label of qorbms_answer_errors_total.
namespace answer_error {
inline constexpr std::string_view kTimeout = "timeout";     // nothing within the time-out
inline constexpr std::string_view kRefused = "refused";     // non-zero status or not logged in
inline constexpr std::string_view kInvalid = "invalid";     // checksum, length or address wrong
inline constexpr std::string_view kPortLost = "port_lost";  // the port went away
}  // namespace answer_error

class TelemetrySink {
  public:
    virtual ~TelemetrySink();
    // The module's id or texts changed (serial number or version read, another port).
    virtual void setIdentity(const ModuleIdentity& identity) = 0;
    // One decoded telemetry answer, received at `epochMs` (ms since the epoch, UTC).
    virtual void answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) = 0;
    // One query that got no usable answer.
    virtual void answerError(std::string_view reason) = 0;
    // A clean stop: say the module is offline where that is said, then stop.
    virtual void stop() = 0;
};

}  // namespace qor::monitoring
