// The /metrics page: what the metrics service knows of the module, written out in the
// Prometheus text exposition format 0.0.4. No network and no Qt here; the service copies a
// MetricsState under its lock and renders the copy when a scraper asks.
//
// Families (every series carries serial="<the module's id>"):
//   qorbms_answers_total, qorbms_answer_errors_total{reason}   from the start, counting
//   qorbms_record_errors_total{reason}                         from the start, counting
//   qorbms_last_answer_timestamp_seconds                       after the first answer
//   qorbms_cell_voltage_volts{cell="1".."16"}, qorbms_pack_voltage_volts,
//   qorbms_battery_voltage_volts, qorbms_current_amperes (charging positive),
//   qorbms_temperature_celsius{sensor="1".."8"}, qorbms_state_of_charge_ratio (0..1)
//                                                              after the first answer
//   qorbms_alarm_active, qorbms_protection_active, qorbms_fault_active {bit, id}
//                                                              after the first answer
// The status families have one series for each of the 32 bits of their word: a named bit
// has its stable English id (telemetry::AlarmProtectionIds(), FailIds()), a bit without one
// id="bit_<n>", so a set bit the tables do not know is still seen and an alert can name it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "monitoring/telemetry_sink.h"
#include "telemetry/module_telemetry.h"

namespace qor::monitoring {

// Every reason of answer_error, in the order the page lists them; each has its series from
// the start.
inline constexpr std::array<std::string_view, 5> kAnswerErrorReasons{
    answer_error::kTimeout, answer_error::kRefused, answer_error::kInvalid, answer_error::kPortLost,
    answer_error::kOpenFailed};

// Every reason of record_error, in page order; each has its series from the start.
inline constexpr std::array<std::string_view, 2> kRecordErrorReasons{record_error::kCsv,
                                                                     record_error::kDatabase};

// The index of `reason` in kAnswerErrorReasons, or kAnswerErrorReasons.size().
std::size_t AnswerErrorIndex(std::string_view reason) noexcept;

// What the page is made from.
struct MetricsState {
    std::string serial;                              // the module's id (ModuleIdentity::id), UTF-8
    std::optional<telemetry::ModuleTelemetry> last;  // the newest answer; none before the first
    std::int64_t lastAnswerEpochMs = 0;              // when `last` arrived
    std::uint64_t answers = 0;
    std::array<std::uint64_t, kAnswerErrorReasons.size()> errors{};
    // Reasons outside kAnswerErrorReasons, in the order they first came (none in practice).
    std::vector<std::pair<std::string, std::uint64_t>> otherErrors;
    // Records not kept, by kRecordErrorReasons.
    std::array<std::uint64_t, kRecordErrorReasons.size()> recordErrors{};
};

// Counts one error: a known reason in `errors`, any other in `otherErrors`.
void CountAnswerError(MetricsState& state, std::string_view reason);

// The whole page, every family with its # HELP and # TYPE lines, "\n" line ends.
std::string RenderExposition(const MetricsState& state);

// A label value as the format writes it between quotes: \ as \\, " as \", newline as \n.
void AppendLabelValue(std::string& out, std::string_view value);

// `raw` * 10^exponent (exponent <= 0) as an exact decimal text without trailing zeros:
// (3300, -3) -> "3.3", (-1500, -3) -> "-1.5", (5, -3) -> "0.005", (42, 0) -> "42".
void AppendScaled(std::string& out, std::int64_t raw, int exponent);

// How a unit text of the value descriptions (telemetry::TelemetryDescriptions()) turns into
// a base unit: "【mV】" -> volts with exponent -3.
struct BaseUnit {
    std::string_view unitText;  // as the description writes it
    std::string_view name;      // the base unit as a metric name ends: "volts"
    int exponent;               // description value * 10^exponent = value in the base unit
};
std::span<const BaseUnit> BaseUnits() noexcept;
// The row of `unitText`, or nullptr.
const BaseUnit* FindBaseUnit(std::string_view unitText) noexcept;

// One family of module values taken from telemetry fields: the fields' descriptions give
// the unit and so the scale.
struct ValueFamily {
    std::string_view name;
    std::string_view help;
    std::string_view label;           // "cell", "sensor"; empty for a single series
    std::vector<std::size_t> fields;  // indices into telemetry::TelemetryDescriptions()
    const BaseUnit* unit;  // of the fields' descriptions; nullptr when they name none known
};
// The value families in page order, resolved against the descriptions once.
const std::vector<ValueFamily>& ValueFamilies();

}  // namespace qor::monitoring
