/*
 * Turns a CheckPlan and what was read from a module into Steps, each with a name, an expected
 * text, a measured text, a pass flag and an optional marked reason. Range limits flatten the
 * telemetry samples into labelled Values and judge them by the one farthest outside the range.
 * Status steps OR each word over every sample and test the result against the allowed mask. The
 * parameter, calibration, clock and serial steps each judge one reading. StepNames and ExpectedOf
 * give the same dotted names and expected texts without any readings, and UnreadStep uses them for
 * steps that could not run.
 */
#include "service/check_steps.h"

#include <algorithm>
#include <variant>

#include "bms/value_diff.h"
#include "common/tr.h"
#include "service/serial_pattern.h"
#include "telemetry/status_bits.h"
#include "telemetry/telemetry_fields.h"

namespace qor::service {
namespace {

// Units as the window writes them, without its brackets.
constexpr const char* kMv = "mV";
constexpr const char* kMa = "mA";
constexpr const char* kCelsius = "°C";
constexpr const char* kPercent = "%";

// A marked text (context "cli") in the current language: the steps' words are for people.
std::string Say(TrText text, const QStringList& args = {}) {
    return common::Tr(text, args).toStdString();
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Puts a space before every unit except %: 3650 with mV gives "3650 mV", 80 with % gives "80%",
// and an empty unit gives the bare number.
std::string WithUnit(std::int64_t value, std::string_view unit) {
    std::string text = std::to_string(value);
    if (!unit.empty()) text += (unit == kPercent ? "" : " ") + std::string(unit);
    return text;
}

// Only the upper end carries the unit: {2800, 3650} in mV gives "2800..3650 mV".
std::string RangeText(const Range& r, std::string_view unit) {
    return std::to_string(r.min) + ".." + WithUnit(r.max, unit);
}

// Integers are written in decimal; otherwise the string alternative is returned as it is.
std::string ShownString(const protocol::Shown& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return std::get<std::string>(v);
}

// One value a range step judges: what it is ("V7"), the sample it came from (0-based).
struct Value {
    std::string label;
    std::int64_t value = 0;
    std::size_t sample = 0;
};

// How far `v` lies outside `r` (0 inside). Unsigned: a limit at one 64-bit end and a value at
// the other lie up to 2^64 - 1 apart, which no signed difference holds.
std::uint64_t Outside(const Range& r, std::int64_t v) {
    // Casting to unsigned and subtracting wraps modulo 2^64, which gives the exact distance
    // because the distance is below 2^64: r.min = 0 and v = INT64_MIN give 2^63.
    if (v < r.min) return static_cast<std::uint64_t>(r.min) - static_cast<std::uint64_t>(v);
    if (v > r.max) return static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(r.max);
    return 0;
}

// Judges by the value farthest outside the range. max_element keeps the first of equal distances,
// so among tied offenders the earliest in `values` wins (by sample, then label order). When every
// value is inside, measured shows the spread of values seen, e.g. "3300..3320 mV", or a single
// number when all values are equal.
Step RangeStep(std::string name, const Range& r, std::string_view unit,
               const std::vector<Value>& values, std::size_t samples) {
    Step step;
    step.name = std::move(name);
    step.expected = RangeText(r, unit);
    // With no values, e.g. zero samples, the step returns with measured "-" and a reason, before
    // passed is assigned.
    if (values.empty()) {
        step.measured = "-";
        step.reason = QOR_TEXT("cli", "没有读到数值");
        return step;
    }
    const auto worst = std::max_element(
        values.begin(), values.end(),
        [&](const Value& a, const Value& b) { return Outside(r, a.value) < Outside(r, b.value); });
    step.passed = Outside(r, worst->value) == 0;
    if (step.passed) {
        const auto [lo, hi] =
            std::minmax_element(values.begin(), values.end(),
                                [](const Value& a, const Value& b) { return a.value < b.value; });
        step.measured = lo->value == hi->value
                            ? WithUnit(lo->value, unit)
                            : std::to_string(lo->value) + ".." + WithUnit(hi->value, unit);
        return step;
    }
    step.measured = worst->label + " " + WithUnit(worst->value, unit);
    // The sample is shown 1-based and only when more than one was taken: sample index 1 of 3
    // appears as 2/3.
    if (samples > 1)
        step.measured += " " + Say(QOR_TEXT("cli", "(采样 %1/%2)"),
                                   {QString::number(worst->sample + 1), QString::number(samples)});
    // reason is a marked text whose %1 comes from reasonArgs, here the label of the offending
    // value.
    step.reason = QOR_TEXT("cli", "%1 超出范围");
    step.reasonArgs = {worst->label};
    return step;
}

// Every value of one telemetry field over the samples.
std::vector<Value> FieldValues(std::span<const telemetry::ModuleTelemetry> samples,
                               std::initializer_list<std::string_view> fields) {
    // Values are ordered sample by sample, then in the order of `fields`; each label is the
    // field's name.
    std::vector<Value> values;
    for (std::size_t s = 0; s < samples.size(); ++s)
        for (std::string_view field : fields)
            values.push_back(
                {std::string(field),
                 telemetry::TelemetryValue(samples[s], telemetry::FindTelemetryField(field)), s});
    return values;
}

// Labels run from prefix1 to prefix<count>, e.g. V1..V16, and each one is looked up by name in
// every sample.
std::vector<Value> IndexedValues(std::span<const telemetry::ModuleTelemetry> samples,
                                 std::string_view prefix, std::size_t count) {
    std::vector<Value> values;
    for (std::size_t s = 0; s < samples.size(); ++s)
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string field = std::string(prefix) + std::to_string(i);
            values.push_back(
                {field, telemetry::TelemetryValue(samples[s], telemetry::FindTelemetryField(field)),
                 s});
        }
    return values;
}

// Highest minus lowest cell of each sample.
std::vector<Value> Spreads(std::span<const telemetry::ModuleTelemetry> samples) {
    std::vector<Value> values;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        // The label names the two extreme cells 1-based, e.g. "V7 - V2". When cells tie,
        // minmax_element takes the first lowest and the last highest.
        const auto [lo, hi] = std::minmax_element(samples[s].V.begin(), samples[s].V.end());
        const auto cell = [&](auto it) {
            return "V" + std::to_string(it - samples[s].V.begin() + 1);
        };
        // Both cells are widened to 64 bits before subtracting, so the difference stays exact
        // whatever the cells' own type.
        values.push_back({cell(hi) + " - " + cell(lo), std::int64_t{*hi} - std::int64_t{*lo}, s});
    }
    return values;
}

// Lists the set bits from bit 0 upward by their ids, and writes "bitN" for a bit past the end of
// the id table. 0b101 with ids {a, b, c} gives "a, c"; a zero word gives the translated word for
// none.
std::string BitList(std::uint32_t word, std::span<const std::string_view> ids) {
    if (word == 0) return Say(QOR_TEXT("cli", "无"));
    std::string text;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!(word & (std::uint32_t{1} << bit))) continue;
        if (!text.empty()) text += ", ";
        text += bit < ids.size() ? std::string(ids[bit]) : "bit" + std::to_string(bit);
    }
    return text;
}

// Keeps the plan's own order and spelling of the ids.
std::string AllowedText(const AllowedBits& allowed) {
    if (allowed.ids.empty()) return Say(QOR_TEXT("cli", "无"));
    std::string ids;
    for (std::size_t i = 0; i < allowed.ids.size(); ++i) ids += (i ? ", " : "") + allowed.ids[i];
    return Say(QOR_TEXT("cli", "无，或只有 %1"), {Q(ids)});
}

Step StatusStep(std::string name, const AllowedBits& allowed,
                std::span<const telemetry::ModuleTelemetry> samples,
                std::uint32_t telemetry::ModuleTelemetry::*word,
                std::span<const std::string_view> ids) {
    Step step;
    step.name = std::move(name);
    step.expected = AllowedText(allowed);
    if (samples.empty()) {
        step.measured = "-";
        step.reason = QOR_TEXT("cli", "没有读到数值");
        return step;
    }
    // ORs the word over all samples, so a bit set in any one sample counts: a brief alarm fails
    // the step even when later samples are clear.
    std::uint32_t seen = 0;
    for (const telemetry::ModuleTelemetry& t : samples) seen |= t.*word;
    step.measured = BitList(seen, ids);
    // Only bits outside the mask fail, and allowed bits may be either set or clear: mask 0x3 with
    // seen 0x5 leaves forbidden 0x4.
    const std::uint32_t forbidden = seen & ~allowed.mask;
    step.passed = forbidden == 0;
    if (!step.passed) {
        step.reason = QOR_TEXT("cli", "不允许的位：%1");
        step.reasonArgs = {BitList(forbidden, ids)};
    }
    return step;
}

// Whether a calibration row is a K (PackK, CellK3, ChargeSK, TempK1), not a B.
bool IsK(std::string_view key) {
    while (!key.empty() && key.back() >= '0' && key.back() <= '9') key.remove_suffix(1);
    // Trailing digits are stripped first, so "CellK3" ends in K and counts, while a key made only
    // of digits is not a K.
    return !key.empty() && key.back() == 'K';
}

}  // namespace

// Names of the steps the plan asks for, in a fixed order: the nine telemetry steps in
// TelemetrySteps' order, then params, calibration, clock and serial.
std::vector<std::string> StepNames(const CheckPlan& plan) {
    std::vector<std::string> names;
    const auto add = [&](bool given, const char* name) {
        if (given) names.emplace_back(name);
    };
    add(plan.cellMv.has_value(), "limits.cell_mv");
    add(plan.spreadMv.has_value(), "limits.spread_mv");
    add(plan.packMv.has_value(), "limits.pack_mv");
    add(plan.currentMa.has_value(), "limits.current_ma");
    add(plan.temperatureC.has_value(), "limits.temperature_c");
    add(plan.socPercent.has_value(), "limits.soc_percent");
    add(plan.alarms.has_value(), "status.alarms");
    add(plan.protections.has_value(), "status.protections");
    add(plan.faults.has_value(), "status.faults");
    add(plan.golden.has_value(), "params.golden");
    add(plan.kRange.has_value(), "calibration.k_range");
    add(plan.maxDriftS.has_value(), "clock.max_drift_s");
    add(plan.serialPattern.has_value(), "serial.pattern");
    return names;
}

std::vector<Step> TelemetrySteps(const CheckPlan& plan,
                                 std::span<const telemetry::ModuleTelemetry> samples) {
    std::vector<Step> steps;
    // n only decides whether a failing value names the sample it came from.
    const std::size_t n = samples.size();
    if (plan.cellMv)
        steps.push_back(
            RangeStep("limits.cell_mv", *plan.cellMv, kMv, IndexedValues(samples, "V", 16), n));
    if (plan.spreadMv)
        steps.push_back(RangeStep("limits.spread_mv", *plan.spreadMv, kMv, Spreads(samples), n));
    if (plan.packMv)
        steps.push_back(
            RangeStep("limits.pack_mv", *plan.packMv, kMv, FieldValues(samples, {"PACK"}), n));
    if (plan.currentMa)
        steps.push_back(
            RangeStep("limits.current_ma", *plan.currentMa, kMa, FieldValues(samples, {"I"}), n));
    if (plan.temperatureC)
        steps.push_back(RangeStep("limits.temperature_c", *plan.temperatureC, kCelsius,
                                  IndexedValues(samples, "T", 8), n));
    if (plan.socPercent)
        steps.push_back(RangeStep("limits.soc_percent", *plan.socPercent, kPercent,
                                  FieldValues(samples, {"SOC"}), n));
    // Alarm and protection words share one id table; faults have their own.
    const auto& alarmIds = telemetry::AlarmProtectionIds();
    if (plan.alarms)
        steps.push_back(StatusStep("status.alarms", *plan.alarms, samples,
                                   &telemetry::ModuleTelemetry::Alarm, alarmIds));
    if (plan.protections)
        steps.push_back(StatusStep("status.protections", *plan.protections, samples,
                                   &telemetry::ModuleTelemetry::Protection, alarmIds));
    if (plan.faults)
        steps.push_back(StatusStep("status.faults", *plan.faults, samples,
                                   &telemetry::ModuleTelemetry::Fail, telemetry::FailIds()));
    return steps;
}

// expected comes from ExpectedOf, so it matches the text UnreadStep gives for the same name. Only
// the first difference is shown, followed by a count of the rest: three differences give "...
// (+2)" and a reason argument of 3.
Step ParameterStep(const CheckPlan& plan, const bms::ParameterValues& module) {
    Step step;
    step.name = "params.golden";
    step.expected = ExpectedOf(plan, step.name);
    const std::vector<bms::ValueDifference> differences =
        plan.golden ? bms::DiffParameters(module, *plan.golden)
                    : std::vector<bms::ValueDifference>{};
    step.passed = differences.empty();
    if (step.passed) {
        step.measured = Say(QOR_TEXT("cli", "与文件相同"));
        return step;
    }
    const bms::ValueDifference& first = differences.front();
    step.measured =
        Say(QOR_TEXT("cli", "%1 %2，文件 %3"),
            {Q(std::string(first.key)), Q(ShownString(first.module)), Q(ShownString(first.file))});
    if (differences.size() > 1)
        step.measured += " (+" + std::to_string(differences.size() - 1) + ")";
    step.reason = QOR_TEXT("cli", "%1 项与文件不同");
    step.reasonArgs = {std::to_string(differences.size())};
    return step;
}

// Collects only the K rows of the block's form whose shown value is an integer, all marked as
// sample 0. It then judges them as one range step with no unit, and reports no values when none
// qualify.
Step CalibrationStep(const Range& kRange, const bms::KbReading& kb) {
    std::vector<Value> values;
    for (const protocol::ValueDescription<bms::KbBlock>& d : bms::KbDescriptions(kb.form)) {
        if (!IsK(d.key)) continue;
        const protocol::Shown shown = d.show(kb.block);
        if (const auto* n = std::get_if<std::int64_t>(&shown))
            values.push_back({std::string(d.key), *n, 0});
    }
    return RangeStep("calibration.k_range", kRange, "", values, 1);
}

Step ClockStep(std::int64_t maxDriftS, std::int64_t driftS) {
    Step step;
    step.name = "clock.max_drift_s";
    step.expected = Say(QOR_TEXT("cli", "|偏差| <= %1 s"), {QString::number(maxDriftS)});
    // A positive drift gets an explicit plus, so 3 shows as "+3 s"; zero and negative drifts show
    // as they are.
    step.measured = (driftS > 0 ? "+" : "") + std::to_string(driftS) + " s";
    // -maxDriftS, not -driftS: a bound checked non-negative first cannot overflow when negated.
    step.passed = maxDriftS >= 0 && driftS <= maxDriftS && driftS >= -maxDriftS;
    if (!step.passed) {
        step.reason = QOR_TEXT("cli", "时钟与本机相差 %1 秒");
        step.reasonArgs = {std::to_string(driftS)};
    }
    return step;
}

// Matching goes to SerialPatternMatches with the pattern exactly as the plan writes it, and the
// same text is shown as expected.
Step SerialStep(const std::string& pattern, const std::string& serial) {
    Step step;
    step.name = "serial.pattern";
    step.expected = pattern;
    step.measured = "\"" + serial + "\"";
    step.passed = SerialPatternMatches(pattern, serial);
    if (!step.passed) step.reason = QOR_TEXT("cli", "序列号不符合模式");
    return step;
}

// Looks the name up in the table of range steps first, then among the status, params, clock and
// serial names. An unknown name, or one whose plan value is absent, gives an empty string. The
// exception is params.golden, which always gives "= " plus goldenPath.
std::string ExpectedOf(const CheckPlan& plan, const std::string& name) {
    const struct {
        const char* name;
        const std::optional<Range>& range;
        std::string_view unit;
    } ranges[] = {
        {"limits.cell_mv", plan.cellMv, kMv},
        {"limits.spread_mv", plan.spreadMv, kMv},
        {"limits.pack_mv", plan.packMv, kMv},
        {"limits.current_ma", plan.currentMa, kMa},
        {"limits.temperature_c", plan.temperatureC, kCelsius},
        {"limits.soc_percent", plan.socPercent, kPercent},
        {"calibration.k_range", plan.kRange, ""},
    };
    for (const auto& r : ranges)
        if (name == r.name && r.range) return RangeText(*r.range, r.unit);
    if (name == "status.alarms" && plan.alarms) return AllowedText(*plan.alarms);
    if (name == "status.protections" && plan.protections) return AllowedText(*plan.protections);
    if (name == "status.faults" && plan.faults) return AllowedText(*plan.faults);
    if (name == "params.golden") return "= " + plan.goldenPath;
    if (name == "clock.max_drift_s" && plan.maxDriftS)
        return ClockStep(*plan.maxDriftS, 0).expected;
    if (name == "serial.pattern" && plan.serialPattern) return *plan.serialPattern;
    return {};
}

// For a step that could not be measured: the plan's expected text with measured "-"; no reason or
// pass flag is set here.
Step UnreadStep(const CheckPlan& plan, const std::string& name) {
    Step step;
    step.name = name;
    step.expected = ExpectedOf(plan, name);
    step.measured = "-";
    return step;
}

}  // namespace qor::service
