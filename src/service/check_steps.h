// The steps of a check plan judged on the values read from a module: one step per plan key,
// named by the key ("limits.cell_mv"). A step over several values (cells, sensors, samples)
// passes when every value does; when it fails it names the worst one. Expected and measured
// values are written in the window's units; no widgets and no serial line here: the verb
// reads, these functions judge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "protocol/tr_text.h"
#include "service/check_plan.h"
#include "telemetry/module_telemetry.h"

namespace qor::service {

struct Step {
    std::string name;      // the plan key: "limits.cell_mv"
    std::string expected;  // "2800..3650 mV"
    std::string measured;  // "3301..3320 mV", or the worst value when it failed
    bool passed = false;
    // Why it failed: a marked text (context "cli") and its arguments; empty when it passed.
    TrText reason{};
    std::vector<std::string> reasonArgs;
};

// The step names of a plan in the order the steps run (the keys the plan gives).
std::vector<std::string> StepNames(const CheckPlan& plan);

// The telemetry steps ([limits] and [status]) over every sample taken.
std::vector<Step> TelemetrySteps(const CheckPlan& plan,
                                 std::span<const telemetry::ModuleTelemetry> samples);
// "params.golden": the module's 48 parameters against the golden file's.
Step ParameterStep(const CheckPlan& plan, const bms::ParameterValues& module);
// "calibration.k_range": every K of the block in the answer's form.
Step CalibrationStep(const Range& kRange, const bms::KbReading& kb);
// "clock.max_drift_s": the module's clock minus the host's, in seconds.
Step ClockStep(std::int64_t maxDriftS, std::int64_t driftS);
// "serial.pattern": the serial-number text against the pattern (the whole text must match).
Step SerialStep(const std::string& pattern, const std::string& serial);

// A failed step that could not be judged (its read was refused or got no answer): its name and
// expected value, nothing measured; the caller gives the reason.
Step UnreadStep(const CheckPlan& plan, const std::string& name);
// The expected text of the step `name` of a plan ("2800..3650 mV", "none", "= golden.bms").
std::string ExpectedOf(const CheckPlan& plan, const std::string& name);

}  // namespace qor::service
