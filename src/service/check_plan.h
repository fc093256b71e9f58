// An end-of-line check plan: a TOML file that says which values of one module must lie in
// which ranges, which status bits may be set, which parameter file the module must equal,
// the range of its calibration K, the clock's drift and the serial number's pattern. Every
// section and key is optional; the parser rejects an unknown key, a value of the wrong type,
// a reversed range, an unknown status bit, a bad regular expression and a parameter file
// that cannot be read, each with the file, line and column where the plan says it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bms/parameter_block.h"
#include "protocol/tr_text.h"

namespace qor::service {

// [min, max], both inclusive, in the window's units.
struct Range {
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool holds(std::int64_t v) const { return v >= min && v <= max; }
    friend bool operator==(const Range&, const Range&) = default;
};

// The bits of a status word that may be set: "none" (an empty list) or the ids listed.
struct AllowedBits {
    std::uint32_t mask = 0;
    std::vector<std::string> ids;  // as the plan lists them
    friend bool operator==(const AllowedBits&, const AllowedBits&) = default;
};

struct CheckPlan {
    std::string title;
    int samples = 1;  // telemetry answers taken; the limits hold for every one

    std::optional<Range> cellMv;        // every cell
    std::optional<Range> spreadMv;      // highest cell - lowest cell
    std::optional<Range> packMv;        // PACK
    std::optional<Range> currentMa;     // I, positive = charging
    std::optional<Range> temperatureC;  // every sensor
    std::optional<Range> socPercent;

    std::optional<AllowedBits> alarms;
    std::optional<AllowedBits> protections;
    std::optional<AllowedBits> faults;

    std::optional<bms::ParameterValues> golden;  // the parameter file's values
    std::string goldenPath;                      // as the plan writes it

    std::optional<Range> kRange;  // every K of the calibration block

    std::optional<std::int64_t> maxDriftS;  // seconds between the host's clock and the module's

    std::optional<std::string> serialPattern;  // RE2 regular expression (service/serial_pattern.h)

    // Whether any step needs a telemetry answer.
    bool needsTelemetry() const {
        return cellMv || spreadMv || packMv || currentMa || temperatureC || socPercent || alarms ||
               protections || faults;
    }
};

// Where and what: "plan.toml:7:12" and a marked text (context "cli") with its arguments.
struct PlanError {
    std::string file;
    std::uint32_t line = 0;  // 0: the file as a whole
    std::uint32_t column = 0;
    TrText text{};
    std::vector<std::string> args;
};

struct ParsedPlan {
    std::optional<CheckPlan> plan;
    PlanError error;  // when there is no plan
};

// The largest number of telemetry samples a plan may ask for.
inline constexpr int kMaxSamples = 100;

// A plan from its text; `path` names it in errors and is where a golden file's relative
// path starts (its folder).
ParsedPlan ParseCheckPlan(std::string_view text, const std::string& path);
// The largest plan file read: a plan is a short text written by hand.
inline constexpr std::int64_t kPlanFileLimit = 1024 * 1024;

// The plan in the file at `path` (a pipe is read too); its golden file must be a regular file.
ParsedPlan ReadCheckPlan(const std::string& path);

}  // namespace qor::service
