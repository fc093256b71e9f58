// The check plan's parser (good plans and broken ones with where they break) and the judging
// of the steps on values read from a module.
#include "service/check_plan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "bms/calibration_files.h"
#include "common/tr.h"
#include "service/check_report.h"
#include "service/check_steps.h"
#include "support/test_dirs.h"

namespace qor::service {
namespace {

// The text is written in binary mode so no line endings are translated. The path comes back as a
// string for use in plan text and expected messages.
std::string Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

TEST(CheckPlanTest, aFullPlanReadsEveryKey) {
    const auto dir = test::FreshDir("plan");
    bms::ParameterValues golden{};
    golden[4] = 58400;
    // Only index 4 is set, to 58400. The plan names the file without a folder and it is found
    // beside the plan path.
    Write(dir / "golden.bms", bms::EncodeBmsFile(golden));
    const std::string text = R"(title = "EOL 16S 100 Ah"
samples = 3
[limits]
cell_mv = [2800, 3650]
spread_mv = [0, 30]
pack_mv = [44800, 58400]
current_ma = [-500, 500]
temperature_c = [5, 45]
soc_percent = [20, 100]
[status]
alarms = "none"
protections = ["cell_overvoltage", "soc_low"]
faults = "none"
[params]
golden = "golden.bms"
[calibration]
k_range = [9000, 11000]
[clock]
max_drift_s = 5
[serial]
pattern = "^QOR[0-9]{8}$"
)";
    const ParsedPlan parsed = ParseCheckPlan(text, (dir / "plan.toml").string());
    ASSERT_TRUE(parsed.plan) << parsed.error.text.source;
    const CheckPlan& p = *parsed.plan;
    EXPECT_EQ(p.title, "EOL 16S 100 Ah");
    EXPECT_EQ(p.samples, 3);
    EXPECT_EQ(p.cellMv, (Range{2800, 3650}));
    EXPECT_EQ(p.currentMa, (Range{-500, 500}));
    EXPECT_EQ(p.socPercent, (Range{20, 100}));
    EXPECT_EQ(p.alarms, AllowedBits{});
    ASSERT_TRUE(p.protections);
    // The names map to bits: cell_overvoltage is bit 2 and soc_low is bit 12, so the mask is 4 |
    // 4096 = 4100.
    EXPECT_EQ(p.protections->mask, (1u << 2) | (1u << 12));
    ASSERT_TRUE(p.golden);
    EXPECT_EQ((*p.golden)[4], 58400);
    EXPECT_EQ(p.kRange, (Range{9000, 11000}));
    EXPECT_EQ(p.maxDriftS, 5);
    EXPECT_EQ(p.serialPattern, "^QOR[0-9]{8}$");
    // 13 steps: six limits, three status words, and one each for params, calibration, clock and
    // serial.
    EXPECT_EQ(StepNames(p).size(), 13u);

    // Every key is optional: an empty plan has no steps and one sample.
    const ParsedPlan empty = ParseCheckPlan("", "empty.toml");
    ASSERT_TRUE(empty.plan);
    EXPECT_TRUE(StepNames(*empty.plan).empty());
    EXPECT_FALSE(empty.plan->needsTelemetry());
}

TEST(CheckPlanTest, aBrokenPlanIsRejectedWithItsPlace) {
    const auto dir = test::FreshDir("broken");
    Write(dir / "not.bms", "1,2,3");
    // Each broken plan must fail with the plan's file, the 1-based line and column of the
    // offending key or value, the untranslated message source, and its arguments. For example, in
    // samples = "3" the value starts at column 11 (7 letters, a space, '=', a space). An unknown
    // key is marked at column 1.
    const struct {
        const char* what;
        std::string text;
        std::uint32_t line, column;
        const char* message;  // the marked source text
        std::vector<std::string> args;
    } cases[] = {
        {"unknown top key", "title = \"x\"\nsample = 3\n", 2, 1, "未知的键 %1", {"sample"}},
        {"unknown limit",
         "[limits]\ncell_mv = [1, 2]\ncells_mv = [1, 2]\n",
         3,
         1,
         "未知的键 %1",
         {"limits.cells_mv"}},
        {"text for a number", "samples = \"3\"\n", 1, 11, "%1 应为整数", {"samples"}},
        {"number for a text", "title = 3\n", 1, 9, "%1 应为文本", {"title"}},
        {"a float limit",
         "[limits]\npack_mv = [1.5, 2]\n",
         2,
         11,
         "%1 应为 [最小值, 最大值]（两个整数）",
         {"limits.pack_mv"}},
        {"three numbers",
         "[limits]\npack_mv = [1, 2, 3]\n",
         2,
         11,
         "%1 应为 [最小值, 最大值]（两个整数）",
         {"limits.pack_mv"}},
        {"reversed range",
         "[limits]\nsoc_percent = [100, 20]\n",
         2,
         15,
         "%1 的范围颠倒：%2 大于 %3",
         {"limits.soc_percent", "100", "20"}},
        {"reversed k range",
         "[calibration]\nk_range = [11000, 9000]\n",
         2,
         11,
         "%1 的范围颠倒：%2 大于 %3",
         {"calibration.k_range", "11000", "9000"}},
        {"a section as a value", "limits = 3\n", 1, 10, "%1 应为一节（[%1]）", {"limits"}},
        {"status word",
         "[status]\nalarms = \"some\"\n",
         2,
         10,
         "%1 应为 \"none\" 或位名称的列表",
         {"status.alarms"}},
        {"zero samples", "samples = 0\n", 1, 11, "%1 应在 %2..%3 之间", {"samples", "1", "100"}},
        {"negative drift",
         "[clock]\nmax_drift_s = -1\n",
         2,
         15,
         "%1 不能为负数",
         {"clock.max_drift_s"}},
        {"missing golden file",
         "[params]\ngolden = \"nowhere.bms\"\n",
         2,
         10,
         "无法读取 %1：%2",
         {(dir / "nowhere.bms").string(), std::strerror(ENOENT)}},
        {"not a parameter file",
         "[params]\ngolden = \"not.bms\"\n",
         2,
         10,
         "%1 不是参数文件（48 个整数）",
         {(dir / "not.bms").string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / "plan.toml").string();
        const ParsedPlan parsed = ParseCheckPlan(c.text, path);
        ASSERT_FALSE(parsed.plan);
        EXPECT_EQ(parsed.error.file, path);
        EXPECT_EQ(parsed.error.line, c.line);
        EXPECT_EQ(parsed.error.column, c.column);
        ASSERT_NE(parsed.error.text.source, nullptr);
        EXPECT_STREQ(parsed.error.text.source, c.message);
        EXPECT_EQ(parsed.error.args, c.args);
    }

    // An unknown bit names the ids there are; a bad pattern and a syntax error say why.
    const ParsedPlan bit = ParseCheckPlan("[status]\nfaults = [\"heater\", \"toaster\"]\n", "p");
    ASSERT_FALSE(bit.plan);
    // In faults = ["heater", "toaster"], column 21 is the opening quote of "toaster", the first
    // name that is not a known bit. The second argument lists the known names.
    EXPECT_EQ(bit.error.column, 21u);
    ASSERT_EQ(bit.error.args.size(), 2u);
    EXPECT_EQ(bit.error.args[0], "toaster");
    EXPECT_NE(bit.error.args[1].find("voltage_sensor"), std::string::npos);
    const ParsedPlan regex = ParseCheckPlan("[serial]\npattern = \"^QOR[0-9\"\n", "p");
    ASSERT_FALSE(regex.plan);
    EXPECT_STREQ(regex.error.text.source, "%1 不是有效的正则表达式：%2");
    const ParsedPlan syntax = ParseCheckPlan("title = \n", "p");
    ASSERT_FALSE(syntax.plan);
    EXPECT_EQ(syntax.error.line, 1u);
    EXPECT_STREQ(syntax.error.text.source, "TOML 语法错误：%1");
    const ParsedPlan missing = ReadCheckPlan((dir / "no-plan.toml").string());
    ASSERT_FALSE(missing.plan);
    // A plan file that cannot be read has no place in any text, so its line is 0.
    EXPECT_EQ(missing.error.line, 0u);
    const ParsedPlan folder = ReadCheckPlan(dir.string());
    EXPECT_FALSE(folder.plan) << "a folder is no plan";
    const ParsedPlan folderGolden =
        ParseCheckPlan("[params]\ngolden = \".\"\n", (dir / "p").string());
    EXPECT_FALSE(folderGolden.plan) << "a folder is no parameter file";
}

// Patterns from outside: RE2 takes huge and deeply nested ones without running out of stack,
// answers the classic backtracking traps at once, and refuses at load what it cannot take,
// with the place of the pattern's value.
TEST(CheckPlanTest, hostileSerialPatternsAreRefusedOrAnsweredAtOnce) {
    const std::string longA(100000, 'a');
    // 50,000 nested groups would run a recursive engine out of stack; each group still matches
    // exactly "QOR".
    const std::string nested = std::string(50000, '(') + "QOR" + std::string(50000, ')');
    const struct {
        const char* what;
        std::string pattern;
        const char* refusal;  // part of the engine's reason; nullptr when the plan is taken
        std::string serial;   // when taken: a text that matches and one that does not
        std::string other;
    } cases[] = {
        {"100,000 letters", longA, nullptr, longA, longA + "b"},
        {"50,000 nested groups", nested, nullptr, "QOR", "QOR1"},
        {"nested stars", "^((a*)*)*$", nullptr, "aaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaa!"},
        {"starred group", "^(a*)*$", nullptr, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!"},
        {"alternatives that overlap", "(a|a)*b", nullptr, "aaab", std::string(40, 'a')},
        {"back-reference", "(QOR)\\1", "\\1", "", ""},
        {"look-ahead", "QOR(?=[0-9])", "(?=", "", ""},
        {"negative look-behind", "(?<!X)QOR", "(?<", "", ""},
        {"repetition over 1000", "a{1001}", "{1001}", "", ""},
        {"compiled form too large", "\\pL{1000}", "too large", "", ""},
        {"syntax error", "^QOR[0-9", "missing ]", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A TOML literal string: the pattern's characters as they are, at line 2, column 11.
        const ParsedPlan parsed = ParseCheckPlan("[serial]\npattern = '" + c.pattern + "'\n", "p");
        if (c.refusal) {
            ASSERT_FALSE(parsed.plan);
            EXPECT_EQ(parsed.error.file, "p");
            EXPECT_EQ(parsed.error.line, 2u);
            EXPECT_EQ(parsed.error.column, 11u);
            EXPECT_STREQ(parsed.error.text.source, "%1 不是有效的正则表达式：%2");
            ASSERT_EQ(parsed.error.args.size(), 2u);
            EXPECT_EQ(parsed.error.args[0], "serial.pattern");
            EXPECT_NE(parsed.error.args[1].find(c.refusal), std::string::npos)
                << parsed.error.args[1];
            // A refused pattern must never pass a serial, even one that contains the literal text.
            EXPECT_FALSE(SerialStep(c.pattern, "QORQOR1").passed) << "never judged as a match";
            continue;
        }
        ASSERT_TRUE(parsed.plan) << (parsed.error.args.empty() ? "" : parsed.error.args.back());
        ASSERT_EQ(parsed.plan->serialPattern, c.pattern);
        // Patterns that are taken must still give the right answer in both directions.
        EXPECT_TRUE(SerialStep(c.pattern, c.serial).passed);
        const Step other = SerialStep(c.pattern, c.other);
        EXPECT_FALSE(other.passed);
        EXPECT_STREQ(other.reason.source, "序列号不符合模式");
    }
}

// Every cell reads 3300 mV, the pack 52800 mV, the current 100 mA, every sensor 25 °C and the SOC
// 80%. Each value lies inside the matching range of LimitsPlan.
telemetry::ModuleTelemetry Healthy() {
    telemetry::ModuleTelemetry t;
    t.V.fill(3300);
    t.PACK = 52800;
    t.I = 100;
    t.T.fill(25);
    t.SOC = 80;
    return t;
}

CheckPlan LimitsPlan() {
    CheckPlan p;
    p.cellMv = Range{2800, 3650};
    p.spreadMv = Range{0, 30};
    p.packMv = Range{44800, 58400};
    p.currentMa = Range{-500, 500};
    p.temperatureC = Range{5, 45};
    p.socPercent = Range{20, 100};
    p.alarms = AllowedBits{};
    // Only protection bit 12 (soc_low) is allowed. Its name is stored with it so the expected text
    // can show it.
    p.protections = AllowedBits{1u << 12, {"soc_low"}};
    return p;
}

// A golden file is found through the plan: a regular file up to the bound of a parameter
// file. A device, a link to one, a FIFO and /proc/self/mem are refused at once with the
// reason, at the golden key; so is a plan file larger than its bound.
TEST(CheckPlanTest, aGoldenFileIsARegularFileReadUpToItsBound) {
    const auto dir = test::FreshDir("golden-bound");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.bms");
    ASSERT_EQ(::mkfifo((dir / "fifo.bms").c_str(), 0600), 0);
    // The file is one byte over the bound, so a size check cannot let it through.
    Write(dir / "huge.bms", std::string(std::size_t(bms::kCalibrationFileLimit) + 1, '1'));
    const QString notRegular = common::Tr(QOR_TEXT("common", "不是普通文件"));
    const struct {
        const char* golden;
        QString reason;  // empty: the system's
    } cases[] = {
        {"/dev/zero", notRegular},
        {"/dev/urandom", notRegular},
        {"zero.bms", notRegular},
        {"fifo.bms", notRegular},
        {"/proc/self/mem", {}},
        {"huge.bms", common::Tr(QOR_TEXT("common", "大于 %1 字节"),
                                {QString::number(bms::kCalibrationFileLimit)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string text = std::string("[params]\ngolden = \"") + c.golden + "\"\n";
        const ParsedPlan parsed = ParseCheckPlan(text, (dir / "plan.toml").string());
        ASSERT_FALSE(parsed.plan);
        EXPECT_EQ(parsed.error.line, 2u);
        EXPECT_EQ(parsed.error.column, 10u);
        EXPECT_STREQ(parsed.error.text.source, "无法读取 %1：%2");
        ASSERT_EQ(parsed.error.args.size(), 2u);
        // /proc/self/mem has no fixed reason in this table, so only a non-empty system reason is
        // required.
        if (!c.reason.isEmpty())
            EXPECT_EQ(parsed.error.args[1], c.reason.toStdString());
        else
            EXPECT_FALSE(parsed.error.args[1].empty());
    }

    Write(dir / "huge.toml", std::string(std::size_t(kPlanFileLimit) + 1, '#'));
    // Both the oversized plan and the endless /dev/zero must produce the size message, so the plan
    // reader stops at kPlanFileLimit rather than reading on.
    for (const std::string& plan : {(dir / "huge.toml").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(plan);
        const ParsedPlan parsed = ReadCheckPlan(plan);
        ASSERT_FALSE(parsed.plan);
        EXPECT_STREQ(parsed.error.text.source, "无法读取 %1：%2");
        ASSERT_EQ(parsed.error.args.size(), 2u);
        EXPECT_EQ(parsed.error.args[1],
                  common::Tr(QOR_TEXT("common", "大于 %1 字节"), {QString::number(kPlanFileLimit)})
                      .toStdString());
    }
}

TEST(CheckStepsTest, aStepOverManyValuesNamesTheWorstOne) {
    const CheckPlan plan = LimitsPlan();
    std::vector<telemetry::ModuleTelemetry> samples(3, Healthy());
    // V7 in sample 2 is 50 mV over 3650, while V3 in sample 3 is only 10 mV over. The step names
    // the worse one, V7 at 3700. The spread in that sample is 3700 − 3300 = 400 mV, far over the
    // 30 mV limit.
    samples[1].V[6] = 3700;  // over by 50
    samples[2].V[2] = 3660;  // over by 10
    samples[2].T[4] = -3;
    samples[0].Protection = 1u << 12;  // allowed
    // No alarms are allowed. Bit 2 shows by its name, and bit 25, which has no name, shows as
    // bit25.
    samples[1].Alarm = (1u << 2) | (1u << 25);
    const std::vector<Step> steps = TelemetrySteps(plan, samples);
    ASSERT_EQ(steps.size(), 8u);
    const struct {
        const char* name;
        bool passed;
        const char* measured;
    } expected[] = {
        {"limits.cell_mv", false, "V7 3700 mV (采样 2/3)"},
        {"limits.spread_mv", false, "V7 - V1 400 mV (采样 2/3)"},
        {"limits.pack_mv", true, "52800 mV"},
        {"limits.current_ma", true, "100 mA"},
        {"limits.temperature_c", false, "T5 -3 °C (采样 3/3)"},
        {"limits.soc_percent", true, "80%"},
        {"status.alarms", false, "cell_overvoltage, bit25"},
        {"status.protections", true, "soc_low"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(steps[i].name, expected[i].name);
        EXPECT_EQ(steps[i].passed, expected[i].passed);
        EXPECT_EQ(steps[i].measured, expected[i].measured);
        // A failing step carries a reason source; a passing one has none.
        EXPECT_EQ(steps[i].reason.source == nullptr, expected[i].passed);
    }
    EXPECT_EQ(steps[0].expected, "2800..3650 mV");
    EXPECT_EQ(steps[0].reasonArgs, std::vector<std::string>{"V7"});
    EXPECT_EQ(steps[7].expected, "无，或只有 soc_low");

    // A passing range step shows the span of what it saw; without samples every step fails.
    samples.assign(2, Healthy());
    samples[1].V[0] = 3310;
    // When every value passes, the step shows the lowest and highest seen, here 3300..3310. A
    // single value, such as the pack's 52800, shows alone.
    EXPECT_EQ(TelemetrySteps(plan, samples)[0].measured, "3300..3310 mV");
    // With no samples there is nothing to judge, so every telemetry step must fail.
    for (const Step& s : TelemetrySteps(plan, {})) EXPECT_FALSE(s.passed) << s.name;
}

TEST(CheckStepsTest, parametersCalibrationClockAndSerial) {
    CheckPlan plan;
    plan.golden = bms::ParameterValues{};
    plan.goldenPath = "golden.bms";
    bms::ParameterValues module{};
    EXPECT_TRUE(ParameterStep(plan, module).passed);
    module[4] = 1;
    module[9] = 2;
    const Step params = ParameterStep(plan, module);
    EXPECT_FALSE(params.passed);
    // Indexes 4 and 9 both differ, yet the step shows only P5 (index 4 plus one): module 1, file
    // 0, difference +1.
    EXPECT_EQ(params.measured, "P5 1，文件 0 (+1)");
    EXPECT_EQ(params.expected, "= golden.bms");

    bms::KbReading kb;
    kb.block.voltageK.fill(10000);
    kb.block.charge = {10000, -5000, 10000, 0};
    kb.block.discharge = {10000, 0, 20000, 0};  // SK out of range: only the long form has it
    kb.block.temperatureK.fill(10000);
    const Range k{9000, 11000};
    kb.form = bms::KbForm::Short;
    // The short form passes even though the discharge's third entry is 20000. With the long form
    // that entry fails and is named DischargeSK. The second entries (-5000, 0) are not judged as K
    // in either form.
    EXPECT_TRUE(CalibrationStep(k, kb).passed) << "B values are no K";
    kb.form = bms::KbForm::Long;
    const Step longForm = CalibrationStep(k, kb);
    EXPECT_FALSE(longForm.passed);
    EXPECT_EQ(longForm.measured, "DischargeSK 20000");
    kb.block.discharge.sk = 10000;
    kb.block.temperatureK[7] = 8999;
    // Index 7 is shown as TempK8, at 8999, one below the range's 9000.
    EXPECT_EQ(CalibrationStep(k, kb).measured, "TempK8 8999");

    // Drift is judged by its size against the bound: ±5 passes a 5 s bound and -6 fails. The
    // measured text keeps the sign, as in "+7 s".
    EXPECT_TRUE(ClockStep(5, -5).passed);
    EXPECT_TRUE(ClockStep(5, 5).passed);
    EXPECT_FALSE(ClockStep(5, -6).passed);
    EXPECT_EQ(ClockStep(5, 7).measured, "+7 s");

    EXPECT_TRUE(SerialStep("^QOR[0-9]{8}$", "QOR00000042").passed);
    // Even without ^ and $, the pattern has to match the whole serial, so a leading X fails.
    EXPECT_FALSE(SerialStep("QOR[0-9]{8}", "XQOR00000042").passed) << "the whole text matches";
}

// Limits at the 64-bit ends: a value and a limit at opposite ends lie further apart than a
// signed difference holds, and that must neither fail a good value nor pass a bad one.
TEST(CheckStepsTest, limitsAtTheSixtyFourBitEndsJudgeWithoutOverflow) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The plan's own text reads the lowest limit the same way.
    const ParsedPlan parsed =
        ParseCheckPlan("[limits]\ncell_mv = [-9223372036854775808, 4000]\n", "p");
    ASSERT_TRUE(parsed.plan);
    EXPECT_TRUE(TelemetrySteps(*parsed.plan, std::vector{Healthy()})[0].passed);

    const struct {
        const char* what;
        // A pointer to member sets a single limit per case, so exactly one step is produced.
        std::optional<Range> CheckPlan::*limit;
        Range range;
        std::int32_t current;  // I of the second sample (the first carries 100 mA)
        bool passed;
        const char* measured;
    } cases[] = {
        {"cells, lowest minimum", &CheckPlan::cellMv, {kMin, 4000}, 100, true, "3300 mV"},
        {"cells, highest maximum", &CheckPlan::cellMv, {0, kMax}, 100, true, "3300 mV"},
        {"cells, whole span", &CheckPlan::cellMv, {kMin, kMax}, 100, true, "3300 mV"},
        {"cells, both at the top",
         &CheckPlan::cellMv,
         {kMax, kMax},
         100,
         false,
         "V1 3300 mV (采样 1/2)"},
        {"cells, both at the bottom",
         &CheckPlan::cellMv,
         {kMin, kMin},
         100,
         false,
         "V1 3300 mV (采样 1/2)"},
        {"current, lowest minimum", &CheckPlan::currentMa, {kMin, 500}, -400, true, "-400..100 mA"},
        {"current below the top end",
         &CheckPlan::currentMa,
         {kMax, kMax},
         -400,
         false,
         "I -400 mA (采样 2/2)"},
        {"current above the bottom end",
         &CheckPlan::currentMa,
         {kMin, kMin},
         -400,
         false,
         "I 100 mA (采样 1/2)"},
        {"pack, whole span", &CheckPlan::packMv, {kMin, kMax}, 100, true, "52800 mV"},
        {"temperature, top end",
         &CheckPlan::temperatureC,
         {kMax - 1, kMax},
         100,
         false,
         "T1 25 °C (采样 1/2)"},
        {"soc, lowest minimum", &CheckPlan::socPercent, {kMin, 100}, 100, true, "80%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CheckPlan plan;
        plan.*c.limit = c.range;
        std::vector<telemetry::ModuleTelemetry> samples(2, Healthy());
        samples[1].I = c.current;
        const std::vector<Step> steps = TelemetrySteps(plan, samples);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].passed, c.passed);
        EXPECT_EQ(steps[0].measured, c.measured);
    }

    // The calibration range and the clock's drift bound take the same ends.
    bms::KbReading kb;
    kb.block.voltageK.fill(10000);
    kb.block.temperatureK.fill(10000);
    kb.block.charge = {10000, 0, 10000, 0};
    kb.block.discharge = {10000, 0, 10000, 0};
    // Every K of 10000 lies inside the full int64 span and inside {kMin, 10000}. None equals kMax,
    // so a range of only kMax fails.
    EXPECT_TRUE(CalibrationStep({kMin, kMax}, kb).passed);
    EXPECT_TRUE(CalibrationStep({kMin, 10000}, kb).passed);
    EXPECT_FALSE(CalibrationStep({kMax, kMax}, kb).passed);
    const struct {
        std::int64_t maxDrift, drift;
        bool passed;
    } clocks[] = {
        {kMax, kMax, true},  {kMax, kMin + 1, true}, {kMax, kMin, false},
        {0, kMin, false},    {0, kMax, false},       {kMax, 0, true},
        {kMin, kMin, false}, {-1, 0, false},  // a negative bound holds nothing
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(std::to_string(c.maxDrift) + " " + std::to_string(c.drift));
        EXPECT_EQ(ClockStep(c.maxDrift, c.drift).passed, c.passed);
    }
}

TEST(CheckReportTest, junitAndJsonCarryEveryStep) {
    // The fields in order are name, expected, measured, passed and reason, as the JSON below
    // shows.
    const std::vector<ReportedStep> steps = {
        {"limits.cell_mv", "2800..3650 mV", "3300 mV", true, ""},
        {"serial.pattern", "^QOR$", "\"X<&>\"", false, "序列号不符合模式"},
    };
    // The title and the measured text contain <, & and quotes. Parsing without error shows they
    // were escaped.
    QXmlStreamReader xml(JUnitXml("EOL <16S>", steps));
    QStringList seen;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        // Each start element is flattened to one line, so the whole document is checked with a
        // single comparison.
        if (xml.name() == u"testsuite")
            seen << QStringLiteral("suite %1 %2 %3")
                        .arg(a.value(QLatin1String("name")), a.value(QLatin1String("tests")),
                             a.value(QLatin1String("failures")));
        else if (xml.name() == u"testcase")
            seen << QStringLiteral("case %1 %2")
                        .arg(a.value(QLatin1String("classname")), a.value(QLatin1String("name")));
        else if (xml.name() == u"failure")
            seen << QStringLiteral("failure %1").arg(a.value(QLatin1String("message")));
        else
            seen << xml.name().toString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // The suite carries the title, 2 tests and 1 failure, and every case has classname
    // qorbms.check. The failure message joins expected, measured and reason in one source text.
    EXPECT_EQ(seen,
              (QStringList{"testsuites", "suite EOL <16S> 2 1", "case qorbms.check limits.cell_mv",
                           "case qorbms.check serial.pattern",
                           "failure 期望 ^QOR$，实测 \"X<&>\"：序列号不符合模式"}));

    // The JSON keys come out in alphabetical order, the overall passed is false because one step
    // failed, and the inner quotes are escaped.
    EXPECT_EQ(CheckJson("t", steps).toStdString(),
              R"({"title":"t","passed":false,"steps":[{"expected":"2800..3650 mV",)"
              R"("measured":"3300 mV","name":"limits.cell_mv","passed":true,"reason":""},)"
              R"({"expected":"^QOR$","measured":"\"X<&>\"","name":"serial.pattern",)"
              R"("passed":false,"reason":"序列号不符合模式"}]})");
}

}  // namespace
}  // namespace qor::service
