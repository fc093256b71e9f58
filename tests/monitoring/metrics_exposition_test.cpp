/*
 * Checks the Prometheus text page that RenderExposition builds from a MetricsState. It covers raw
 * integer fields scaled into base units, each status word split into one series per bit, the
 * counters present before any answer, HELP and TYPE order per family, escaping of label values,
 * and each value family's scale following the telemetry descriptions' unit. Helpers build a record
 * with known raw values and a state holding it. Each test renders the page and matches whole
 * lines, so label order and the exact number text both matter.
 */
#include "monitoring/metrics_exposition.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "telemetry/telemetry_fields.h"

namespace qor::monitoring {
namespace {

// Splits the page at newlines; getline yields no empty last piece after the final newline, so
// every entry is a real line.
std::vector<std::string> Lines(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Compares whole lines, so a wanted cell="1" sample cannot be satisfied by the cell="16" line that
// starts the same way.
bool HasLine(const std::string& page, const std::string& line) {
    for (const std::string& l : Lines(page))
        if (l == line) return true;
    return false;
}

// Raw values picked so each scaled result is easy to predict: V[i] = 3301 + i makes cell 1 read
// 3.301 and cell 16 read 3.316, T[i] = 20 + i makes sensor 8 read 27, and PACK 52800 reads 52.8.
telemetry::ModuleTelemetry Typical() {
    telemetry::ModuleTelemetry t;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3301 + i);
    t.PACK = 52800;
    t.BATT = 52750;
    t.I = 2500;
    for (std::size_t i = 0; i < t.T.size(); ++i) t.T[i] = static_cast<std::int16_t>(20 + i);
    t.SOC = 87;
    return t;
}

// A state after exactly one answer: the answers counter is 1, and the millisecond time
// 1765731234500 appears as 1765731234.5 seconds on the page.
MetricsState WithRecord(const telemetry::ModuleTelemetry& t) {
    MetricsState s;
    s.serial = "QOR-1";
    s.last = t;
    s.lastAnswerEpochMs = 1765731234500;
    s.answers = 1;
    return s;
}

TEST(MetricsExpositionTest, aRecordGivesItsValuesInBaseUnits) {
    struct Case {
        const char* what;
        std::function<void(telemetry::ModuleTelemetry&)> change;
        std::vector<std::string> lines;
    };
    // Each case edits the typical record and lists lines the page must contain; other lines go
    // unchecked. Cell and sensor labels count from 1, so V[2] shows as cell="3" and T[1] as
    // sensor="2".
    const std::vector<Case> cases = {
        {"charging",
         [](telemetry::ModuleTelemetry&) {},
         {
             R"(qorbms_cell_voltage_volts{serial="QOR-1",cell="1"} 3.301)",
             R"(qorbms_cell_voltage_volts{serial="QOR-1",cell="16"} 3.316)",
             R"(qorbms_pack_voltage_volts{serial="QOR-1"} 52.8)",
             R"(qorbms_battery_voltage_volts{serial="QOR-1"} 52.75)",
             R"(qorbms_current_amperes{serial="QOR-1"} 2.5)",
             R"(qorbms_temperature_celsius{serial="QOR-1",sensor="8"} 27)",
             R"(qorbms_state_of_charge_ratio{serial="QOR-1"} 0.87)",
             R"(qorbms_last_answer_timestamp_seconds{serial="QOR-1"} 1765731234.5)",
             R"(qorbms_answers_total{serial="QOR-1"} 1)",
         }},
        {"discharging in the cold, full",
         [](telemetry::ModuleTelemetry& t) {
             // Negative current keeps its sign through scaling: -12345 becomes -12.345, and SOC
             // 100 becomes the ratio 1.
             t.I = -12345;
             t.T[1] = -5;
             t.SOC = 100;
             t.V[2] = 5;
         },
         {
             R"(qorbms_current_amperes{serial="QOR-1"} -12.345)",
             R"(qorbms_temperature_celsius{serial="QOR-1",sensor="2"} -5)",
             R"(qorbms_state_of_charge_ratio{serial="QOR-1"} 1)",
             R"(qorbms_cell_voltage_volts{serial="QOR-1",cell="3"} 0.005)",
         }},
        {"the ends of the fields' ranges",
         [](telemetry::ModuleTelemetry& t) {
             // Extremes of each field: INT32_MIN thousandths prints as -2147483.648 with every
             // digit, a full 65535 cell reads 65.535, and the temperature keeps scale 1 so
             // INT16_MIN stays -32768.
             t.I = INT32_MIN;
             t.PACK = INT32_MAX;
             t.V[15] = 65535;
             t.T[0] = INT16_MIN;
             t.SOC = 0;
         },
         {
             R"(qorbms_current_amperes{serial="QOR-1"} -2147483.648)",
             R"(qorbms_pack_voltage_volts{serial="QOR-1"} 2147483.647)",
             R"(qorbms_cell_voltage_volts{serial="QOR-1",cell="16"} 65.535)",
             R"(qorbms_temperature_celsius{serial="QOR-1",sensor="1"} -32768)",
             R"(qorbms_state_of_charge_ratio{serial="QOR-1"} 0)",
         }},
        {"status bits by id, unnamed ones by number",
         [](telemetry::ModuleTelemetry& t) {
             // Alarm bits 2 and 31 are set while bit 5 is clear, so bit 5's series still appears
             // with 0; a bit with no id, such as 31 or fault 13, is labelled bit_N.
             t.Alarm = (1u << 2) | (1u << 31);
             t.Protection = 1u << 0;
             t.Fail = 1u << 12;
         },
         {
             R"(qorbms_alarm_active{serial="QOR-1",bit="2",id="cell_overvoltage"} 1)",
             R"(qorbms_alarm_active{serial="QOR-1",bit="5",id="cell_undervoltage"} 0)",
             R"(qorbms_alarm_active{serial="QOR-1",bit="31",id="bit_31"} 1)",
             R"(qorbms_protection_active{serial="QOR-1",bit="0",id="pack_overvoltage"} 1)",
             R"(qorbms_protection_active{serial="QOR-1",bit="2",id="cell_overvoltage"} 0)",
             R"(qorbms_fault_active{serial="QOR-1",bit="12",id="switch_off"} 1)",
             R"(qorbms_fault_active{serial="QOR-1",bit="13",id="bit_13"} 0)",
         }},
    };
    // Each case starts again from Typical(), so one case's edits never leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        telemetry::ModuleTelemetry t = Typical();
        c.change(t);
        const std::string page = RenderExposition(WithRecord(t));
        for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(page, line)) << line;
    }
}

// With no record, only the three counter families appear. The exact text pins the answer-error
// reason order (timeout, refused, invalid, port_lost, open_failed) and the record-error order
// (csv, database).
TEST(MetricsExpositionTest, beforeTheFirstAnswerOnlyTheCountersAreThere) {
    MetricsState s;
    s.serial = "port-ttyUSB0";
    CountAnswerError(s, answer_error::kTimeout);
    CountAnswerError(s, answer_error::kOpenFailed);
    // Slot 1 of recordErrors is the one rendered with reason database.
    s.recordErrors[1] = 4;
    EXPECT_EQ(RenderExposition(s),
              "# HELP qorbms_answers_total Telemetry answers received from the module.\n"
              "# TYPE qorbms_answers_total counter\n"
              "qorbms_answers_total{serial=\"port-ttyUSB0\"} 0\n"
              "# HELP qorbms_answer_errors_total Telemetry queries that got no usable answer, "
              "by reason.\n"
              "# TYPE qorbms_answer_errors_total counter\n"
              "qorbms_answer_errors_total{serial=\"port-ttyUSB0\",reason=\"timeout\"} 1\n"
              "qorbms_answer_errors_total{serial=\"port-ttyUSB0\",reason=\"refused\"} 0\n"
              "qorbms_answer_errors_total{serial=\"port-ttyUSB0\",reason=\"invalid\"} 0\n"
              "qorbms_answer_errors_total{serial=\"port-ttyUSB0\",reason=\"port_lost\"} 0\n"
              "qorbms_answer_errors_total{serial=\"port-ttyUSB0\",reason=\"open_failed\"} 1\n"
              "# HELP qorbms_record_errors_total Records that could not be kept in NoModule.csv "
              "or Data.db, by reason.\n"
              "# TYPE qorbms_record_errors_total counter\n"
              "qorbms_record_errors_total{serial=\"port-ttyUSB0\",reason=\"csv\"} 0\n"
              "qorbms_record_errors_total{serial=\"port-ttyUSB0\",reason=\"database\"} 4\n");
}

// Known reasons keep their fixed series and show 0 when never counted; an unlisted reason such as
// busy gets its own series with its tally, here 2.
TEST(MetricsExpositionTest, errorsAreCountedByReasonAndAnUnknownReasonGetsItsOwnSeries) {
    MetricsState s;
    s.serial = "m";
    for (const std::string_view reason :
         {answer_error::kInvalid, answer_error::kInvalid, answer_error::kPortLost,
          std::string_view("busy"), answer_error::kInvalid, std::string_view("busy")})
        CountAnswerError(s, reason);
    const std::string page = RenderExposition(s);
    EXPECT_TRUE(HasLine(page, R"(qorbms_answer_errors_total{serial="m",reason="timeout"} 0)"));
    EXPECT_TRUE(HasLine(page, R"(qorbms_answer_errors_total{serial="m",reason="refused"} 0)"));
    EXPECT_TRUE(HasLine(page, R"(qorbms_answer_errors_total{serial="m",reason="invalid"} 3)"));
    EXPECT_TRUE(HasLine(page, R"(qorbms_answer_errors_total{serial="m",reason="port_lost"} 1)"));
    EXPECT_TRUE(HasLine(page, R"(qorbms_answer_errors_total{serial="m",reason="busy"} 2)"));
}

// Walks the page remembering the family named by the last HELP line; a TYPE must name that same
// family, and each sample must carry that family's name and begin with the serial label.
TEST(MetricsExpositionTest, everyFamilyHasHelpAndTypeBeforeItsSamplesAndEverySampleASerial) {
    MetricsState s = WithRecord(Typical());
    CountAnswerError(s, answer_error::kRefused);
    std::map<std::string, int> helps, types, samples;
    std::string current;  // the family whose TYPE came last
    for (const std::string& line : Lines(RenderExposition(s))) {
        SCOPED_TRACE(line);
        if (line.starts_with("# HELP ")) {
            // The name runs from just after "# HELP " (7 characters) to the next space; the help
            // text must follow it.
            current = line.substr(7, line.find(' ', 7) - 7);
            ++helps[current];
            EXPECT_GT(line.size(), 7 + current.size() + 1) << "no help text";
        } else if (line.starts_with("# TYPE ")) {
            const std::string name = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_EQ(name, current) << "TYPE without its HELP just before";
            ++types[name];
        } else {
            const std::string name = line.substr(0, line.find('{'));
            EXPECT_EQ(name, current) << "a sample outside its family";
            // Nine characters is the length of {serial=" so the serial must be the first label of
            // every sample.
            EXPECT_EQ(line.substr(name.size(), 9), "{serial=\"");
            ++samples[name];
        }
    }
    // With one record and one counted error: 5 answer reasons, 2 record reasons, 16 cells, 8
    // sensors and 32 bits per status word. The map must match exactly, so an extra or missing
    // family fails.
    const std::map<std::string, int> expected = {
        {"qorbms_answers_total", 1},         {"qorbms_answer_errors_total", 5},
        {"qorbms_record_errors_total", 2},   {"qorbms_last_answer_timestamp_seconds", 1},
        {"qorbms_cell_voltage_volts", 16},   {"qorbms_pack_voltage_volts", 1},
        {"qorbms_battery_voltage_volts", 1}, {"qorbms_current_amperes", 1},
        {"qorbms_temperature_celsius", 8},   {"qorbms_state_of_charge_ratio", 1},
        {"qorbms_alarm_active", 32},         {"qorbms_protection_active", 32},
        {"qorbms_fault_active", 32},
    };
    EXPECT_EQ(samples, expected);
    for (const auto& [name, count] : expected) {
        EXPECT_EQ(helps[name], 1) << name;
        EXPECT_EQ(types[name], 1) << name;
    }
}

// Backslash, double quote and newline come out as \\, \" and \n; plain text and UTF-8 pass through
// unchanged, and an empty value stays empty.
TEST(MetricsExpositionTest, labelValuesAreEscaped) {
    struct Case {
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"QOR3U48100-0001", "QOR3U48100-0001"},
        {R"(a\b)", R"(a\\b)"},
        {R"(say "hi")", R"(say \"hi\")"},
        {"two\nlines", R"(two\nlines)"},
        {"\\\"\n", R"(\\\"\n)"},
        {"电池", "电池"},  // UTF-8 stays as it is
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string out;
        AppendLabelValue(out, c.value);
        EXPECT_EQ(out, c.written);
    }
    // The page escapes the serial in every series.
    MetricsState s = WithRecord(Typical());
    // A serial holding a quote, a backslash and a newline must be escaped the same way in each
    // series' serial label.
    s.serial = "x\"\\\ny";
    const std::string page = RenderExposition(s);
    EXPECT_TRUE(HasLine(page, R"(qorbms_current_amperes{serial="x\"\\\ny"} 2.5)"));
    EXPECT_TRUE(HasLine(page, R"(qorbms_answers_total{serial="x\"\\\ny"} 1)"));
}

// AppendScaled writes raw times ten to the exponent as an exact decimal. Trailing zeros drop
// (3300, -3 gives 3.3; 100, -2 gives 1), a leading zero is added (5, -3 gives 0.005), and small
// negatives keep their sign (-1, -3 gives -0.001). INT64_MIN, whose magnitude has no positive
// int64, must still print every digit.
TEST(MetricsExpositionTest, scaledValuesAreExactDecimals) {
    struct Case {
        std::int64_t raw;
        int exponent;
        const char* text;
    };
    const Case cases[] = {
        {3300, -3, "3.3"},
        {3301, -3, "3.301"},
        {5, -3, "0.005"},
        {-1500, -3, "-1.5"},
        {-1, -3, "-0.001"},
        {0, -3, "0"},
        {87, -2, "0.87"},
        {100, -2, "1"},
        {42, 0, "42"},
        {-40, 0, "-40"},
        {1765731234567, -3, "1765731234.567"},
        {INT64_MIN, -3, "-9223372036854775.808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        AppendScaled(out, c.raw, c.exponent);
        EXPECT_EQ(out, c.text);
    }
}

// ValueFamilies must hold exactly these six families. Each one's unit is looked up from the
// descriptions, its name ends in an underscore plus that unit's name, and every field it reads
// resolves to that same unit.
TEST(MetricsExpositionTest, theScaleOfEveryValueFamilyComesFromTheDescriptionsUnit) {
    const auto descriptions = telemetry::TelemetryDescriptions();
    const std::map<std::string_view, std::string_view> firstKey = {
        {"qorbms_cell_voltage_volts", "V1"},      {"qorbms_pack_voltage_volts", "PACK"},
        {"qorbms_battery_voltage_volts", "BATT"}, {"qorbms_current_amperes", "I"},
        {"qorbms_temperature_celsius", "T1"},     {"qorbms_state_of_charge_ratio", "SOC"},
    };
    ASSERT_EQ(ValueFamilies().size(), firstKey.size());
    for (const ValueFamily& family : ValueFamilies()) {
        SCOPED_TRACE(family.name);
        ASSERT_NE(family.unit, nullptr) << "the descriptions give no unit the page knows";
        EXPECT_TRUE(family.name.ends_with("_" + std::string(family.unit->name)));
        ASSERT_FALSE(family.fields.empty());
        // A family's first field identifies where it starts in the descriptions, for example the
        // cell voltages at V1.
        EXPECT_EQ(descriptions[family.fields.front()].key, firstKey.at(family.name));
        for (const std::size_t field : family.fields)
            EXPECT_EQ(FindBaseUnit(descriptions[field].unit), family.unit);
    }
    // Every unit the table knows is one some description uses.
    std::set<std::string_view> used;
    // The converse check: every unit in BaseUnits must be the unit text of at least one
    // description, so the table holds no unit that nothing uses.
    for (const auto& d : descriptions) used.insert(d.unit);
    for (const BaseUnit& unit : BaseUnits()) EXPECT_TRUE(used.contains(unit.unitText)) << unit.name;
}

}  // namespace
}  // namespace qor::monitoring
