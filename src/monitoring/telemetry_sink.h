// What a field monitor (the MQTT publisher, the metrics service) is handed by whoever reads
// the module (`watch`, the window's telemetry service). Every call comes from the reading
// thread and must return at once: a monitor copies what it needs and never waits on the
// network here.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <string_view>

#include "monitoring/module_identity.h"
#include "telemetry/module_telemetry.h"

namespace qor::monitoring {

// Why an answer did not come; the `reason` label of qorbms_answer_errors_total.
namespace answer_error {
inline constexpr std::string_view kTimeout = "timeout";         // nothing within the time-out
inline constexpr std::string_view kRefused = "refused";         // non-zero status or not logged in
inline constexpr std::string_view kInvalid = "invalid";         // checksum, length or address wrong
inline constexpr std::string_view kPortLost = "port_lost";      // the port went away
inline constexpr std::string_view kOpenFailed = "open_failed";  // the port could not be opened
}  // namespace answer_error

// Why a record the reader took was not kept; the `reason` label of qorbms_record_errors_total.
namespace record_error {
inline constexpr std::string_view kCsv = "csv";            // its NoModule.csv line
inline constexpr std::string_view kDatabase = "database";  // its Data.db row
}  // namespace record_error

class TelemetrySink {
  public:
    virtual ~TelemetrySink();
    // The module's id or texts changed (serial number or version read, another port).
    virtual void setIdentity(const ModuleIdentity& identity) = 0;
    // One decoded telemetry answer, received at `epochMs` (ms since the epoch, UTC).
    virtual void answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) = 0;
    // One query that got no usable answer.
    virtual void answerError(std::string_view reason) = 0;
    // `count` records that could not be kept (record_error); only a monitor that counts
    // them takes it.
    virtual void recordErrors(std::string_view reason, std::uint64_t count);
    // A clean stop: say the module is offline where that is said, then stop.
    virtual void stop() = 0;
};

}  // namespace qor::monitoring
