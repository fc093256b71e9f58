/*
 * Renders a MetricsState as a Prometheus text page and holds the counting and scaling rules that
 * page needs. RenderExposition writes the counter families every time and the value and status
 * families only once an answer exists. Each family gets its HELP and TYPE lines, followed by one
 * line per series that starts with the serial label. Value families come from kValueFamilies,
 * resolved once by ValueFamilies against the telemetry descriptions; their unit texts pick a
 * BaseUnit and so the exponent AppendScaled applies to the raw value. Status families give one 0
 * or 1 series per bit of a 32-bit word.
 */
#include "monitoring/metrics_exposition.h"

#include <charconv>

#include "telemetry/status_bits.h"
#include "telemetry/telemetry_fields.h"

namespace qor::monitoring {

namespace {

constexpr std::array<BaseUnit, 4> kBaseUnits{{
    {"【mV】", "volts", -3},
    {"【mA】", "amperes", -3},
    {"【℃】", "celsius", 0},
    {"【%】", "ratio", -2},
}};

// A value family before resolution: `count` consecutive telemetry fields starting at the field
// named by firstKey.
struct FamilyRow {
    std::string_view name;
    std::string_view help;
    std::string_view label;
    std::string_view firstKey;  // "V1": the family's fields are this and the ones after it
    std::size_t count;
};

// Page order. The unit part of each name must be the base unit of its fields' descriptions
// (the exposition test holds every row to that).
constexpr std::array<FamilyRow, 6> kValueFamilies{{
    {"qorbms_cell_voltage_volts", "Voltage of one cell.", "cell", "V1", 16},
    {"qorbms_pack_voltage_volts", "Voltage at the pack terminals (PACK).", "", "PACK", 1},
    {"qorbms_battery_voltage_volts", "Voltage of the cell stack (BATT).", "", "BATT", 1},
    {"qorbms_current_amperes", "Current through the pack; positive while charging.", "", "I", 1},
    {"qorbms_temperature_celsius", "Temperature at one sensor.", "sensor", "T1", 8},
    {"qorbms_state_of_charge_ratio", "State of charge, from 0 (empty) to 1 (full).", "", "SOC", 1},
}};

struct StatusFamily {
    std::string_view name;
    std::string_view help;
    // A pointer to member that selects which 32-bit word of ModuleTelemetry the family reads.
    // `ids` gives the name of each bit by index.
    std::uint32_t telemetry::ModuleTelemetry::*word;
    std::span<const std::string_view> (*ids)() noexcept;
};

const std::array<StatusFamily, 3> kStatusFamilies{{
    {"qorbms_alarm_active",
     "Whether a bit of the alarm word is set (1) or clear (0); id names the bit (bit_<n> when "
     "it has no name).",
     &telemetry::ModuleTelemetry::Alarm, &telemetry::AlarmProtectionIds},
    {"qorbms_protection_active",
     "Whether a bit of the protection word is set (1) or clear (0); id names the bit (bit_<n> "
     "when it has no name).",
     &telemetry::ModuleTelemetry::Protection, &telemetry::AlarmProtectionIds},
    {"qorbms_fault_active",
     "Whether a bit of the failure word is set (1) or clear (0); id names the bit (bit_<n> "
     "when it has no name).",
     &telemetry::ModuleTelemetry::Fail, &telemetry::FailIds},
}};

void AppendUnsigned(std::string& out, std::uint64_t value) {
    // 24 characters hold the 20 digits of the largest uint64, so to_chars always has room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendFamilyHead(std::string& out, std::string_view name, std::string_view help,
                      std::string_view type) {
    out += "# HELP ";
    out += name;
    out += ' ';
    // Help texts are ours and hold neither \ nor a newline, which HELP would escape.
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// name{serial="..." and, after it, the caller's labels and "} value".
void AppendSeriesStart(std::string& out, std::string_view name, const std::string& serial) {
    out += name;
    out += "{serial=\"";
    // The serial goes through the same escaping as every other label value.
    AppendLabelValue(out, serial);
    out += '"';
}

void AppendLabel(std::string& out, std::string_view label, std::string_view value) {
    // The leading comma is needed because every series already opens with the serial label.
    out += ',';
    out += label;
    out += "=\"";
    AppendLabelValue(out, value);
    out += '"';
}

void AppendCounters(std::string& out, const MetricsState& s) {
    AppendFamilyHead(out, "qorbms_answers_total", "Telemetry answers received from the module.",
                     "counter");
    AppendSeriesStart(out, "qorbms_answers_total", s.serial);
    // This gives a line such as qorbms_answers_total{serial="A7"} 5.
    out += "} ";
    AppendUnsigned(out, s.answers);
    out += '\n';

    AppendFamilyHead(out, "qorbms_answer_errors_total",
                     "Telemetry queries that got no usable answer, by reason.", "counter");
    const auto errorLine = [&](std::string_view reason, std::uint64_t count) {
        AppendSeriesStart(out, "qorbms_answer_errors_total", s.serial);
        AppendLabel(out, "reason", reason);
        out += "} ";
        AppendUnsigned(out, count);
        out += '\n';
    };
    // Every known reason is written, even at zero, so its series exists from the first scrape.
    // Unknown reasons follow in the order they were first seen.
    for (std::size_t i = 0; i < kAnswerErrorReasons.size(); ++i)
        errorLine(kAnswerErrorReasons[i], s.errors[i]);
    for (const auto& [reason, count] : s.otherErrors) errorLine(reason, count);

    AppendFamilyHead(out, "qorbms_record_errors_total",
                     "Records that could not be kept in NoModule.csv or Data.db, by reason.",
                     "counter");
    for (std::size_t i = 0; i < kRecordErrorReasons.size(); ++i) {
        AppendSeriesStart(out, "qorbms_record_errors_total", s.serial);
        AppendLabel(out, "reason", kRecordErrorReasons[i]);
        out += "} ";
        AppendUnsigned(out, s.recordErrors[i]);
        out += '\n';
    }
}

void AppendValues(std::string& out, const MetricsState& s, const telemetry::ModuleTelemetry& t) {
    AppendFamilyHead(out, "qorbms_last_answer_timestamp_seconds",
                     "When the newest telemetry answer arrived, in seconds since the epoch.",
                     "gauge");
    AppendSeriesStart(out, "qorbms_last_answer_timestamp_seconds", s.serial);
    out += "} ";
    // Milliseconds with exponent -3 become seconds: 1234567 is written as 1234.567.
    AppendScaled(out, s.lastAnswerEpochMs, -3);
    out += '\n';

    for (const ValueFamily& family : ValueFamilies()) {
        // A family whose fields share no single known unit is left out entirely, including its
        // HELP and TYPE lines.
        if (!family.unit) continue;
        AppendFamilyHead(out, family.name, family.help, "gauge");
        for (std::size_t i = 0; i < family.fields.size(); ++i) {
            AppendSeriesStart(out, family.name, s.serial);
            if (!family.label.empty()) {
                char number[4];
                // Labels count from 1, so field index 0 is cell "1". Four characters hold numbers
                // up to 999.
                const auto end = std::to_chars(number, number + sizeof number, i + 1).ptr;
                AppendLabel(out, family.label, std::string_view(number, end - number));
            }
            out += "} ";
            AppendScaled(out, telemetry::TelemetryValue(t, family.fields[i]),
                         family.unit->exponent);
            out += '\n';
        }
    }

    for (const StatusFamily& family : kStatusFamilies) {
        AppendFamilyHead(out, family.name, family.help, "gauge");
        const std::uint32_t word = t.*family.word;
        const std::span<const std::string_view> ids = family.ids();
        for (unsigned bit = 0; bit < 32; ++bit) {
            // The "bit_" prefix is written once. The digits after offset 4 serve alone as the bit
            // label, and together with the prefix as the fallback id: bit 7 without a name gets
            // bit="7" and id="bit_7".
            char number[8] = {'b', 'i', 't', '_'};
            const auto end = std::to_chars(number + 4, number + sizeof number, bit).ptr;
            const std::string_view bitText(number + 4, end - number - 4);
            AppendSeriesStart(out, family.name, s.serial);
            AppendLabel(out, "bit", bitText);
            AppendLabel(out, "id",
                        bit < ids.size() && !ids[bit].empty()
                            ? ids[bit]
                            : std::string_view(number, end - number));
            // The shift and mask read a single bit: a word of 5 gives 1 for bits 0 and 2 and 0 for
            // all other bits.
            out += ((word >> bit) & 1u) ? "} 1\n" : "} 0\n";
        }
    }
}

}  // namespace

std::size_t AnswerErrorIndex(std::string_view reason) noexcept {
    for (std::size_t i = 0; i < kAnswerErrorReasons.size(); ++i)
        if (kAnswerErrorReasons[i] == reason) return i;
    // Returning size() as "not found" lets callers test the index against the array size.
    return kAnswerErrorReasons.size();
}

void CountAnswerError(MetricsState& state, std::string_view reason) {
    // A known reason is counted in `errors`. Any other reason is searched linearly in otherErrors
    // and, if new, appended with a count of 1.
    if (const std::size_t i = AnswerErrorIndex(reason); i < state.errors.size()) {
        ++state.errors[i];
        return;
    }
    for (auto& [known, count] : state.otherErrors)
        if (known == reason) {
            ++count;
            return;
        }
    state.otherErrors.emplace_back(reason, 1);
}

std::string RenderExposition(const MetricsState& state) {
    std::string out;
    // A page with a record is about 12 KB; one allocation in the common case.
    out.reserve(state.last ? 16384 : 1024);
    AppendCounters(out, state);
    // Before the first answer the page holds only the counter families.
    if (state.last) AppendValues(out, state, *state.last);
    return out;
}

void AppendLabelValue(std::string& out, std::string_view value) {
    // All other characters, including the bytes of multi-byte UTF-8, pass through unchanged.
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
}

void AppendScaled(std::string& out, std::int64_t raw, int exponent) {
    // |raw| as unsigned so that the most negative value has its magnitude too.
    std::uint64_t magnitude =
        raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    // The sign goes before the digits; zero has none.
    if (raw < 0) out += '-';
    if (exponent >= 0) {
        // A non-negative exponent only multiplies: (42, 0) is written as "42".
        for (; exponent > 0; --exponent) magnitude *= 10;
        AppendUnsigned(out, magnitude);
        return;
    }
    std::uint64_t divisor = 1;
    // With exponent -3 the divisor is 1000, so 1500 splits into 1 and a fraction of 500.
    for (int e = exponent; e < 0; ++e) divisor *= 10;
    AppendUnsigned(out, magnitude / divisor);
    std::uint64_t fraction = magnitude % divisor;
    if (fraction == 0) return;
    out += '.';
    // The fraction's digits with their leading zeros, then without trailing zeros.
    for (divisor /= 10; fraction != 0; divisor /= 10) {
        // For (5, -3) the divisors 100, 10 and 1 write 0, 0 and 5, giving "0.005". For a fraction
        // of 500, the loop stops after writing 5, giving "1.5".
        out += static_cast<char>('0' + fraction / divisor);
        fraction %= divisor;
    }
}

std::span<const BaseUnit> BaseUnits() noexcept {
    return kBaseUnits;
}

const BaseUnit* FindBaseUnit(std::string_view unitText) noexcept {
    // Unit texts must match exactly; any text not in the table gives nullptr.
    for (const BaseUnit& unit : kBaseUnits)
        if (unit.unitText == unitText) return &unit;
    return nullptr;
}

const std::vector<ValueFamily>& ValueFamilies() {
    // The lambda runs only on the first call; later calls return the same vector.
    static const std::vector<ValueFamily> families = [] {
        const auto descriptions = telemetry::TelemetryDescriptions();
        std::vector<ValueFamily> out;
        for (const FamilyRow& row : kValueFamilies) {
            ValueFamily family{row.name, row.help, row.label, {}, nullptr};
            const std::size_t first = telemetry::FindTelemetryField(row.firstKey);
            // When the range from `first` does not fit inside the descriptions, the family keeps
            // no fields and no unit, so the page leaves it out.
            if (first + row.count <= descriptions.size()) {
                family.unit = FindBaseUnit(descriptions[first].unit);
                for (std::size_t i = first; i < first + row.count; ++i) {
                    family.fields.push_back(i);
                    // One family, one scale: fields of another unit leave it without one.
                    if (FindBaseUnit(descriptions[i].unit) != family.unit) family.unit = nullptr;
                }
            }
            // Every row is pushed, resolved or not, so the vector keeps the order of
            // kValueFamilies.
            out.push_back(std::move(family));
        }
        return out;
    }();
    return families;
}

}  // namespace qor::monitoring
