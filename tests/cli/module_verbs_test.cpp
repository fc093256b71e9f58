// The verbs that talk to a module, run in-process against the virtual module on a
// pseudo-terminal: what they print, the files they write and the exit codes scripts rely on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bms/calibration_files.h"
#include "bms/run_history.h"
#include "cli/commands.h"
#include "cli/read_items.h"
#include "common/language.h"
#include "common/tr.h"
#include "protocol/clock_block.h"
#include "protocol/codes.h"
#include "sim/virtual_module.h"
#include "support/test_files.h"
#include "support/verb_run.h"

namespace qor::test {
namespace {

// Fixture for the verb tests. Each test gets a fresh data folder and a virtual module on a
// pseudo-terminal, and the verbs run in this process against that module.
class ModuleVerbsTest : public testing::Test {
  protected:
    // Every test starts with a module built from default options. A test that needs another
    // address or calibration layout calls startModule again.
    void SetUp() override { startModule({}); }

    // Replaces the running module with one built from the options. The baud rate is always forced
    // to the value that run() passes, so a caller's baud setting never reaches the module.
    void startModule(sim::SimOptions options) {
        // The old module is destroyed before the new one is built, so at most one virtual module
        // exists at a time.
        module.reset();
        options.baud = 115200;
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        // A module that cannot start makes the rest of the test meaningless. The error it reports
        // is printed with the failure.
        ASSERT_TRUE(module->start(&error)) << error;
    }

    // qorbms VERB ARGS... --port <module> --baud 115200 --data-dir <fresh>
    VerbRun run(std::vector<std::string> args, bool withPort = true) {
        // Verbs that take no port, such as ports and --help, are run with withPort false. Tests
        // that pass their own --port also use false, so two ports are never given.
        if (withPort) {
            // Placeholders are appended first and filled in below. The list is port, baud, data
            // folder.
            for (const char* a : {"--port", "", "--baud", "115200", "--data-dir", ""})
                args.emplace_back(a);
            // Of the six appended items, size()-5 is the empty value after "--port". It gets the
            // module's pseudo-terminal path.
            args[args.size() - 5] = module->devicePath();
            // The last item is the value after "--data-dir". It gets this test's folder.
            args.back() = dataDir.toStdString();
        }
        return RunVerbInProcess(std::move(args));
    }

    // Parses one printed line as a JSON object. Text that is not a JSON object gives an empty
    // object, so tests use isEmpty() to detect bad output.
    static QJsonObject Json(const std::string& line) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    }

    // The data folder handed to every verb as --data-dir. Some tests reassign it to get a fresh
    // folder per case.
    QString dataDir = FreshQDir("verbs");
    std::unique_ptr<sim::VirtualModule> module;
};

// The fields of each read item appear in the JSON, and plain text, CSV and -o are each checked
// against the window's format.
TEST_F(ModuleVerbsTest, readPrintsTheAnswersFieldsAsOneJsonObject) {
    // Starts from the module's own telemetry and changes a few fields. Fixing it keeps the answers
    // from changing between requests.
    telemetry::ModuleTelemetry t = module->telemetry();
    t.PACK = 52640;
    t.I = -30000;
    // Index 15 is shown as key V16 and index 7 of T as T8 below. The JSON keys count from 1.
    t.V[15] = 3456;
    t.T[7] = -5;
    module->setFixedTelemetry(t);
    // Value-initialised, so every parameter not set here is 0. That is why P2 is expected to be 0.
    bms::ParameterValues parameters{};
    parameters[0] = 56000;
    parameters[29] = -80000;
    // Parameters and calibration live in the module's state, which is changed through withState.
    // Telemetry instead is set through setFixedTelemetry.
    module->withState([&](sim::ModuleState& s) {
        s.parameters = parameters;
        s.kbBlock.charge.k = 10100;
        s.kbBlock.discharge.b = -7;
    });

    const struct {
        const char* what;
        std::vector<std::pair<const char*, qint64>> expected;
    } cases[] = {
        {"telemetry", {{"PACK", 52640}, {"I", -30000}, {"V16", 3456}, {"T8", -5}}},
        {"params", {{"P1", 56000}, {"P30", -80000}, {"P2", 0}}},
        {"kb", {{"ChargeK", 10100}, {"DischargeB", -7}}},
    };
    // SCOPED_TRACE names the read item in any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VerbRun r = run({"read", c.what, "--json"});
        // A non-zero exit fails this case at once, with standard error shown, before the JSON is
        // parsed.
        ASSERT_EQ(r.exit, 0) << r.err;
        const QJsonObject json = Json(r.out);
        // toInteger(-1) returns -1 for a key that is missing, so an absent field fails the
        // comparison instead of reading as 0.
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(json.value(QLatin1String(key)).toInteger(-1), value) << key;
    }
    // Without --json: the window's captions and units.
    const VerbRun human = run({"read", "telemetry"});
    // The human form is "caption: value 【unit】", one field per line.
    EXPECT_NE(human.out.find("PACK  电压: 52640 【mV】\n"), std::string::npos) << human.out;
    // parameters[0] was set to 56000 above, so its line must end in that value and the mV unit.
    const VerbRun params = run({"read", "params"});
    EXPECT_NE(params.out.find(": 56000 【mV】\n"), std::string::npos) << params.out;

    // --csv: the window's CSV header and line.
    const VerbRun csv = run({"read", "telemetry", "--csv"});
    ASSERT_EQ(csv.exit, 0) << csv.err;
    const QByteArray lines = QByteArray::fromStdString(csv.out);
    // The header starts with the record time, then PACK, BATT and the cell voltages.
    EXPECT_TRUE(lines.startsWith("RecordTime,PACK,BATT,V1,")) << csv.out;
    // Exactly two CRLF line ends: the header and the single row for this one read.
    EXPECT_EQ(lines.count("\r\n"), 2);
    EXPECT_TRUE(lines.contains(",52640,")) << csv.out;
    // adc is the other item that takes --csv, with its own header.
    const VerbRun adc = run({"read", "adc", "--csv"});
    ASSERT_EQ(adc.exit, 0) << adc.err;
    EXPECT_TRUE(QByteArray::fromStdString(adc.out).startsWith("RecordTime,PackVADC,")) << adc.out;
    // --csv on any other item is a usage error, exit 2.
    EXPECT_EQ(run({"read", "kb", "--csv"}).exit, 2);
}

// The keys of a flat JSON object in the order they were printed.
std::vector<std::string> KeysInOrder(const std::string& json) {
    // Collects keys in printed order, which a QJsonObject would not keep because it sorts its
    // keys.
    std::vector<std::string> keys;
    // Matches every quoted text directly followed by a colon. This is correct only for a flat
    // object whose string values hold no such pattern.
    static const QRegularExpression key(QStringLiteral("\"([^\"]+)\":"));
    for (const QRegularExpressionMatch& m : key.globalMatch(QString::fromStdString(json)))
        keys.push_back(m.captured(1).toStdString());
    return keys;
}

// Inclusive range: Numbered("V", 1, 3) gives V1, V2, V3.
std::vector<std::string> Numbered(const std::string& stem, int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) names.push_back(stem + std::to_string(n));
    return names;
}

// `read kb` and `read adc` print the captions of the pages "    校准模块    " and
// "    ADC参数    " (no unit, as there); their JSON keys stay the field tables' names, in the
// block's order, for both calibration layouts.
TEST_F(ModuleVerbsTest, readKbAndAdcShowThePagesCaptionsUnderUnchangedKeys) {
    // The short layout is PackK, CellK1..16, the four charge and discharge K/B values and
    // TempK1..8, 29 keys in all.
    std::vector<std::string> shortKeys{"PackK"};
    for (const std::string& k : Numbered("CellK", 1, 16)) shortKeys.push_back(k);
    for (const char* k : {"ChargeK", "ChargeB", "DischargeK", "DischargeB"}) shortKeys.push_back(k);
    // The long layout has the short one's first 21 keys, then the four SK/SB keys before the
    // temperatures, 33 keys in all.
    std::vector<std::string> longKeys = shortKeys;
    for (const char* k : {"ChargeSK", "ChargeSB", "DischargeSK", "DischargeSB"})
        longKeys.push_back(k);
    for (const std::string& k : Numbered("TempK", 1, 8)) {
        shortKeys.push_back(k);
        longKeys.push_back(k);
    }
    // Each form lists the calibration layout, the keys expected in order, and some lines its text
    // output must contain.
    const struct {
        bool kbLong;
        const std::vector<std::string>& keys;
        std::vector<const char*> lines;
    } forms[] = {
        {true,
         longKeys,
         {"上传 K 值 (PACK  电  压): 10020\n", "上传 K 值 (第【16】节电芯): 40000\n",
          "上传K (充电电流): 10100\n", "上传B (充电电流): -7\n", "上传B (放电电流): 12\n",
          "上传SK (放电电流): 10030\n", "上传SB (充电电流): -6\n",
          "温度 K (第【8】个温度): 9990\n"}},
        {false,
         shortKeys,
         {"上传 K 值 (PACK  电  压): 10020\n", "上传K (充电电流): 10100\n",
          "上传B (放电电流): 12\n", "温度 K (第【1】个温度): 10000\n"}},
    };
    // Each form restarts the module with that layout and fills the block the same way, so only the
    // layout differs between the two rounds.
    for (const auto& form : forms) {
        SCOPED_TRACE(form.kbLong ? "long" : "short");
        sim::SimOptions options;
        options.kbLong = form.kbLong;
        startModule(options);
        module->withState([](sim::ModuleState& s) {
            // Index 0 of voltageK is the pack value and index 16 is cell 16. Those are the lines
            // checked above with 10020 and 40000.
            s.kbBlock.voltageK.fill(10000);
            s.kbBlock.voltageK[0] = 10020;
            s.kbBlock.voltageK[16] = 40000;
            // The charge and discharge fields are K, B, SK, SB in that order, as the expected
            // "上传SB (充电电流): -6" line shows for charge's fourth value.
            s.kbBlock.charge = {10100, -7, 10000, -6};
            s.kbBlock.discharge = {10000, 12, 10030, 0};
            s.kbBlock.temperatureK.fill(10000);
            // Index 7 is temperature 8, which the long form's line "第【8】个温度" shows as 9990.
            s.kbBlock.temperatureK[7] = 9990;
        });
        const VerbRun text = run({"read", "kb"});
        ASSERT_EQ(text.exit, 0) << text.err;
        for (const char* line : form.lines)
            EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
        // One text line per key, so the newline count must equal 29 or 33.
        EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), long(form.keys.size()));
        // The S values are printed only in the long layout.
        EXPECT_EQ(text.out.find("SK") != std::string::npos, form.kbLong) << text.out;
        const VerbRun json = run({"read", "kb", "--json"});
        ASSERT_EQ(json.exit, 0) << json.err;
        EXPECT_EQ(KeysInOrder(json.out), form.keys) << json.out;
    }

    // adc has a fixed caption list: port voltage, 16 cell voltages, charge current, discharge
    // current and 8 temperatures, 27 lines.
    const VerbRun adc = run({"read", "adc"});
    ASSERT_EQ(adc.exit, 0) << adc.err;
    std::vector<std::string> captions{"端口电压"};
    for (int n = 1; n <= 16; ++n) captions.push_back("第【" + std::to_string(n) + "】个电压");
    captions.insert(captions.end(), {"充电电流", "放电电流"});
    for (int n = 1; n <= 8; ++n) captions.push_back("第【" + std::to_string(n) + "】个温度");
    std::vector<std::string> printed;
    // Multiline mode makes ^ and $ match at each line. Only lines ending in unsigned digits count
    // as a caption line.
    static const QRegularExpression line(QStringLiteral("^(.+): \\d+$"),
                                         QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : line.globalMatch(QString::fromStdString(adc.out)))
        printed.push_back(m.captured(1).toStdString());
    EXPECT_EQ(printed, captions) << adc.out;
    std::vector<std::string> adcKeys{"port"};
    for (const std::string& k : Numbered("V", 1, 16)) adcKeys.push_back(k);
    adcKeys.insert(adcKeys.end(), {"charge", "discharge"});
    for (const std::string& k : Numbered("T", 1, 8)) adcKeys.push_back(k);
    // The adc JSON keys are short names in the same order as the captions.
    EXPECT_EQ(KeysInOrder(run({"read", "adc", "--json"}).out), adcKeys);
}

TEST_F(ModuleVerbsTest, readWritesTheWindowsFileFormats) {
    bms::ParameterValues parameters{};
    // Every parameter is distinct (100 + its index), so a field written in the wrong place would
    // change the file.
    for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = 100 + int(i);
    bms::KbBlock block;
    block.voltageK.fill(10000);
    block.voltageK[16] = 40000;
    block.charge = {10000, 0, 10000, 0};
    block.discharge = {10000, -5, 10000, 0};
    block.temperatureK.fill(9000);
    module->withState([&](sim::ModuleState& s) {
        s.parameters = parameters;
        s.kbBlock = block;
    });
    const QString bms = dataDir + "/set.bms";
    ASSERT_EQ(run({"read", "params", "-o", bms.toStdString()}).exit, 0);
    // The -o file for params must equal, byte for byte, what EncodeBmsFile makes of the same
    // values.
    EXPECT_EQ(ReadBytes(bms), QByteArray::fromStdString(bms::EncodeBmsFile(parameters)));

    // After a read the window saves the read values, temperature K 1 from its box and 10000
    // for temperature K 2..4.
    const QString kb = dataDir + "/module.kb";
    // read kb with -o writes the window's tab-separated .kb line instead of printing the fields.
    ASSERT_EQ(run({"read", "kb", "-o", kb.toStdString()}).exit, 0);
    QByteArray expected;
    for (int i = 0; i < 16; ++i) expected += "10000\t";
    // voltageK[16] = 40000 appears as 40000 - 65536 = -25536, a signed 16-bit value. Then come
    // charge K/B/SK/SB, discharge K/B/SK/SB, temperature K 1 (9000) and three 10000s, 33 fields in
    // all.
    expected += "-25536\t10000\t0\t10000\t-5\t10000\t0\t10000\t0\t9000\t10000\t10000\t10000\t\r\n";
    EXPECT_EQ(ReadBytes(kb), expected);

    // -o is refused for any item but params and kb.
    const VerbRun wrong = run({"read", "telemetry", "-o", kb.toStdString()});
    EXPECT_EQ(wrong.exit, 2) << "-o is only for params and kb";
}

TEST_F(ModuleVerbsTest, portsPrintsAnArrayOfPortsAsJson) {
    // ports needs no module, so run() adds no port or data folder.
    const VerbRun r = run({"ports", "--json"}, false);
    ASSERT_EQ(r.exit, 0) << r.err;
    const QJsonObject json = Json(r.out);
    ASSERT_TRUE(json.value("ports").isArray()) << r.out;
    // Each listed port is an object whose device path starts with /dev/. An empty list also
    // passes.
    for (const QJsonValue& port : json.value("ports").toArray())
        EXPECT_TRUE(port.toObject().value("device").toString().startsWith("/dev/"));
    // Giving ports a --port is a usage error.
    EXPECT_EQ(run({"ports", "--port", "x"}, false).exit, 2) << "ports takes no port";
}

TEST_F(ModuleVerbsTest, exitCodesTellWhatWentWrong) {
    // Usage errors exit 2: an unknown item, no item at all, or an address of 64, which is out of
    // range.
    EXPECT_EQ(run({"read", "nothing"}).exit, 2);
    EXPECT_EQ(run({"read"}).exit, 2);
    EXPECT_EQ(run({"read", "telemetry", "--address", "64"}).exit, 2);
    // --help exits 0 without touching any port.
    EXPECT_EQ(run({"read", "--help"}, false).exit, 0);

    // A port that does not exist exits 4, and the message names it.
    const VerbRun missing = run({"read", "telemetry", "--port", "/dev/no-such-port"}, false);
    EXPECT_EQ(missing.exit, 4);
    EXPECT_NE(missing.err.find("/dev/no-such-port"), std::string::npos) << missing.err;

    module->injectFault(sim::Fault::Status, 2);  // the login is refused
    const VerbRun refused = run({"read", "telemetry"});
    // A refused login exits 1 with a message, which is different from a timeout.
    EXPECT_EQ(refused.exit, 1);
    EXPECT_FALSE(refused.err.empty());

    // Faults stay until cleared, so the Status fault is removed before the Silence fault is set.
    module->clearFaults();
    module->injectFault(sim::Fault::Silence, 1);
    const VerbRun silent = run({"read", "telemetry", "--timeout", "300"});
    // A module that does not answer exits 3. The message gives the timeout from --timeout and the
    // port.
    EXPECT_EQ(silent.exit, 3);
    EXPECT_NE(silent.err.find("300 ms"), std::string::npos) << silent.err;
    EXPECT_NE(silent.err.find(module->devicePath()), std::string::npos) << silent.err;
}

// A module set to address 5 answers only when --address 5 is given.
TEST_F(ModuleVerbsTest, aModuleAtAnotherAddressIsReachedWithItsAddress) {
    sim::SimOptions options;
    options.address = 5;
    startModule(options);
    telemetry::ModuleTelemetry t = module->telemetry();
    t.PACK = 51000;
    module->setFixedTelemetry(t);
    const VerbRun r = run({"read", "telemetry", "--json", "--address", "5"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(Json(r.out).value("PACK").toInteger(), 51000);
    // Without --address the request goes to address 0, where nobody answers, so the run times out
    // with exit 3.
    EXPECT_EQ(run({"read", "telemetry", "--timeout", "300"}).exit, 3) << "nobody at address 0";
}

TEST_F(ModuleVerbsTest, watchPrintsALinePerAnswerAndRecordsAsTheWindowDoes) {
    // watch prints one JSON line per answer by default. Three answers at 0.05 s intervals keep the
    // test short.
    const VerbRun json = run({"watch", "--count", "3", "--every", "0.05"});
    ASSERT_EQ(json.exit, 0) << json.err;
    std::istringstream lines(json.out);
    int count = 0;
    // count goes up once per printed line, so the loop counts the lines while checking each one.
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(Json(line).contains("SOC")) << line;
        EXPECT_TRUE(Json(line).contains("time")) << line;
    }
    EXPECT_EQ(count, 3);

    // --record writes what the window records: a CSV file and a database in the data folder's
    // DataAccess folder.
    const VerbRun csv = run({"watch", "--count", "2", "--every", "0.05", "--csv", "--record"});
    ASSERT_EQ(csv.exit, 0) << csv.err;
    const QByteArray file = ReadBytes(dataDir + "/DataAccess/NoModule.csv");
    // The CSV holds its header once, followed by one line for each of the two answers.
    EXPECT_EQ(file.count("\r\n"), 3) << "the header and two records";
    // The printed CSV starts with the same header line as the recorded file.
    EXPECT_TRUE(QByteArray::fromStdString(csv.out).startsWith(file.left(file.indexOf("\r\n"))))
        << "the printed rows carry the file's header";
    EXPECT_TRUE(QFile::exists(dataDir + "/DataAccess/Data.db"));
}

TEST_F(ModuleVerbsTest, writesAreReadBackOrAcknowledged) {
    // write clock takes "YYYY-MM-DD HH:MM:SS" and prints the clock as read back.
    const VerbRun clock = run({"write", "clock", "2025-03-01 09:14:05"});
    ASSERT_EQ(clock.exit, 0) << clock.err;
    // 30 bytes cover "系统时间: " (four 3-byte UTF-8 characters plus ": ", 14 bytes) and "2025-03-01
    // 09:14" (16 bytes). The seconds are left out because the clock keeps running.
    EXPECT_EQ(clock.out.substr(0, 30), "系统时间: 2025-03-01 09:14") << clock.out;
    const protocol::ClockBlock set = module->stateSnapshot().clock.now();
    EXPECT_EQ(set.year, 2025);
    EXPECT_EQ(set.weekday, 6) << "a Saturday";
    // "now" is also accepted as the time.
    EXPECT_EQ(run({"write", "clock", "now"}).exit, 0);

    QByteArray line;
    // 17 voltage K values, 10000 to 10016, so cell 16 (index 16) gets 10016.
    for (int i = 0; i < 17; ++i) line += QByteArray::number(10000 + i) + '\t';
    // Then charge K/B/SK/SB, discharge K/B/SK/SB, one temperature K (10050) and three 10000s, 29
    // fields in all.
    line += "10100\t-12\t9900\t25\t10200\t7\t9800\t-3\t10050\t10000\t10000\t10000\t\r\n";
    const QString file = dataDir + "/set.kb";
    WriteBytes(file, line);
    const VerbRun kb = run({"write", "kb", file.toStdString()});
    ASSERT_EQ(kb.exit, 0) << kb.err;
    const bms::KbBlock written = module->stateSnapshot().kbBlock;
    EXPECT_EQ(written.voltageK[16], 10016);
    EXPECT_EQ(written.charge.b, -12);
    EXPECT_EQ(written.discharge.sb, -3);
    EXPECT_EQ(written.temperatureK[7], 10050) << "temperature K 1 for every input";

    // Each case holds the verb, a pointer to the flag of the module state it should change, and
    // the value the flag should have afterwards.
    const struct {
        std::vector<std::string> args;
        bool sim::ModuleState::*flag;
        bool expected;
    } switches[] = {
        {{"write", "switch", "charge", "off"}, &sim::ModuleState::chargeSwitchOn, false},
        {{"write", "switch", "discharge", "off"}, &sim::ModuleState::dischargeSwitchOn, false},
        {{"write", "switch", "charge", "on"}, &sim::ModuleState::chargeSwitchOn, true},
        {{"write", "buzzer", "on"}, &sim::ModuleState::buzzerOn, true},
        {{"write", "charge-limit", "on"}, &sim::ModuleState::currentLimitOn, true},
        {{"write", "charge-limit", "off"}, &sim::ModuleState::currentLimitOn, false},
    };
    // The cases run in order against one module, so "charge on" follows "charge off" and the flag
    // must change back.
    for (const auto& c : switches) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        ASSERT_EQ(run(c.args).exit, 0);
        // .* reads the flag named by the member pointer from a fresh snapshot of the state.
        EXPECT_EQ(module->stateSnapshot().*c.flag, c.expected);
    }
}

TEST_F(ModuleVerbsTest, settingsOfTheSystemPageAreWrittenAndReadBack) {
    const struct {
        std::vector<std::string> args;
        const char* printed;
    } cases[] = {
        {{"write", "delays", "15000", "399", "60000", "400"},
         "1C充电过流保护延时: 15000 【mS】\n2C充电电流保护延时: 300 【mS】\n"
         "1C放电过流保护延时: 60000 【mS】\n2C放电过流保护延时: 400 【mS】\n"},
        {{"write", "capacity", "150"}, "额定容量: 150 【AH】\n"},
        {{"write", "serial", "AB12-模块"}, "序列号: AB12-模块\n"},
        {{"write", "serial", "1234567890123456789"}, "序列号: 1234567890123456789\n"},  // 19 bytes
        {{"write", "life-counters", "80", "95", "123", "4567"}, "完成\n"},
        {{"write", "history-counters", "100", "5", "7", "1"}, "完成\n"},
    };
    // Every case must succeed and print exactly its expected text, one case after another against
    // the same module.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const VerbRun r = run(c.args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, c.printed);
    }
    const sim::ModuleState state = module->stateSnapshot();
    // The delays 15000, 399, 60000 and 400 ms are stored as 150, 3, 600 and 4, in 100 ms steps
    // with the remainder dropped.
    EXPECT_EQ(state.overCurrentDelays, (bms::OverCurrentDelays{150, 3, 600, 4}));
    // The 150 Ah capacity is stored as 150 * 1000 = 150000 mAh.
    EXPECT_EQ(state.ratedCapacityMah, 150000);
    EXPECT_EQ(state.runHistory, (bms::RunHistory{100, 5, 7, 1}));

    // The serial written last, with 19 bytes, reads back whole.
    const VerbRun serial = run({"read", "serial", "--json"});
    ASSERT_EQ(serial.exit, 0) << serial.err;
    EXPECT_TRUE(serial.out.find("1234567890123456789") != std::string::npos) << serial.out;
    const VerbRun history = run({"read", "exit-history", "--json"});
    ASSERT_EQ(history.exit, 0) << history.err;
    EXPECT_FALSE(Json(history.out).isEmpty()) << history.out;
}

// Values outside the window's limits are refused with exit 2. The test checks for part of the
// window's own message.
TEST_F(ModuleVerbsTest, theWindowsRangeChecksRefuseWithTheirMessages) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"write", "capacity", "99"}, "100"},
        {{"write", "capacity", "1.5e2"}, "is not a valid integer value"},
        {{"write", "delays", "15000", "99", "60000", "400"}, "请对每项延时进行编辑后进行设置!"},
        {{"write", "delays", "40000", "300", "60000", "400"}, "1C充电"},
        {{"write", "serial", "0"}, "\"0\""},
        {{"write", "life-counters", "1", "2", "x", "4"}, "'x'"},
    };
    // The snapshot taken before the cases lets the test show that no refused write reached the
    // module.
    const sim::ModuleState before = module->stateSnapshot();
    for (const auto& c : cases) {
        const VerbRun r = run(c.args);
        EXPECT_EQ(r.exit, 2) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[1] << ": " << r.err;
    }
    EXPECT_EQ(module->stateSnapshot().ratedCapacityMah, before.ratedCapacityMah);
    EXPECT_EQ(module->stateSnapshot().overCurrentDelays, before.overCurrentDelays);
}

TEST_F(ModuleVerbsTest, aWriteTheModuleAcknowledgesButIgnoresExitsOne) {
    // IgnoreWrites makes the module acknowledge writes without applying them. The runs below make
    // five writes: three settings, the clock and kb.
    module->injectFault(sim::Fault::IgnoreWrites, 5);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", "capacity", "180"},
          std::vector<std::string>{"write", "serial", "XYZ"},
          std::vector<std::string>{"write", "delays", "1000", "100", "1000", "100"}}) {
        std::vector<std::string> english = args;
        // --lang en makes the messages English, so the checked text "did not take" is in English.
        english.insert(english.end(), {"--lang", "en"});
        const VerbRun r = run(english);
        EXPECT_EQ(r.exit, 1) << args[1];
        // The read-back differs from what was sent, so the run reports that the module did not
        // take the value and exits 1.
        EXPECT_NE(r.err.find("did not take"), std::string::npos) << r.err;
    }
    const VerbRun clock = run({"write", "clock", "2020-01-01 00:00:00", "--lang", "en"});
    EXPECT_EQ(clock.exit, 1);
    EXPECT_NE(clock.err.find("did not take the clock"), std::string::npos) << clock.err;

    // 29 fields of 12345, a valid short-layout .kb line that the module should ignore.
    QByteArray line;
    for (int i = 0; i < 29; ++i) line += "12345\t";
    const QString file = dataDir + "/set.kb";
    WriteBytes(file, line + "\r\n");
    EXPECT_EQ(run({"write", "kb", file.toStdString()}).exit, 1);
    // The ignored write left the block as it was.
    EXPECT_NE(module->stateSnapshot().kbBlock.voltageK[0], 12345);
}

// write kb keeps the module's block in the data folder's KB folder first, named by its serial
// number, and says where; a backup that cannot be written stops the write with exit 5.
TEST_F(ModuleVerbsTest, writeKbKeepsTheModulesCalibrationFirst) {
    module->withState([](sim::ModuleState& s) {
        // The serial "QOR/7" holds a slash. The backup file name is matched as "QOR7-*.kb",
        // without the slash.
        s.serialNumber = {'Q', 'O', 'R', '/', '7', 0};
        // The old charge values differ from the file's 10000s, so the backup can be told apart
        // from what is written.
        s.kbBlock.charge = {10120, -40, 10030, 6};
    });
    const sim::ModuleState before = module->stateSnapshot();
    QByteArray line;
    for (int i = 0; i < 29; ++i) line += "10000\t";
    const QString file = dataDir + "/unit.kb";
    WriteBytes(file, line + "\r\n");
    const VerbRun r = run({"write", "kb", file.toStdString()});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Exactly one backup file is found, named from the serial number, in the data folder's KB
    // folder.
    const QStringList kept = QDir(dataDir + "/KB").entryList({"QOR7-*.kb"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << r.err;
    // The run's messages name the backup file.
    EXPECT_NE(r.err.find(kept.front().toStdString()), std::string::npos) << r.err;
    // The backup is read back in the long layout and must hold the block as it was before the
    // write.
    const auto backup = bms::ParseKbFile(ReadBytes(dataDir + "/KB/" + kept.front()).toStdString(),
                                         bms::KbForm::Long);
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->charge.k, before.kbBlock.charge.k);
    EXPECT_EQ(backup->charge.sb, before.kbBlock.charge.sb);
    EXPECT_EQ(backup->voltageK, before.kbBlock.voltageK);
    // Only after the backup does the write happen, so the block now holds the file's 10000s.
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge.k, 10000) << "then the file was written";

    // Written back, the backup restores the block.
    ASSERT_EQ(run({"write", "kb", (dataDir + "/KB/" + kept.front()).toStdString()}).exit, 0);
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge, before.kbBlock.charge);

    // No room for the backup: nothing is written.
    QDir(dataDir + "/KB").removeRecursively();
    // A plain file where the KB folder should be, so the backup cannot be made.
    WriteBytes(dataDir + "/KB", "a file where the folder belongs");
    const VerbRun blocked = run({"write", "kb", file.toStdString()});
    EXPECT_EQ(blocked.exit, 5) << blocked.err;
    // The write stopped before touching the module, so the block is still the restored one.
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge, before.kbBlock.charge);
    // Removes the plain file so the folder is left as it was found.
    QFile::remove(dataDir + "/KB");
}

TEST_F(ModuleVerbsTest, badWriteArgumentsExitTwoWithoutTouchingTheModule) {
    const QString shortFile = dataDir + "/short.kb";
    // Only two fields, far fewer than a .kb line needs.
    WriteBytes(shortFile, "10000\t10000\r\n");
    // Each case is bad before anything is sent: an unknown time word, a date that does not exist,
    // an unknown switch, a bad or missing buzzer state, a short file, a missing file, and special
    // files that are not .kb files.
    const std::vector<std::string> cases[] = {
        {"write", "clock", "yesterday"},
        {"write", "clock", "2025-02-30 10:00:00"},
        {"write", "switch", "up", "on"},
        {"write", "buzzer", "loud"},
        {"write", "buzzer"},
        {"write", "kb", shortFile.toStdString()},
        {"write", "kb", "/no/such/file.kb"},
        {"write", "kb", "/dev/zero"},
        {"write", "kb", "/proc/self/mem"},
    };
    const bms::KbBlock before = module->stateSnapshot().kbBlock;
    for (const auto& args : cases) {
        const VerbRun r = run(args);
        EXPECT_EQ(r.exit, 2) << args[1] << " " << args.back() << ": " << r.err;
    }
    // None of the refused runs changed the calibration block.
    EXPECT_EQ(module->stateSnapshot().kbBlock, before);
}

// diff compares the module's values with a window file: 0 equal, 1 different with each
// differing caption and both values in the window's units, 2 for a file that is not one.
TEST_F(ModuleVerbsTest, diffTellsEachValueThatDiffersFromTheFile) {
    bms::ParameterValues parameters{};
    // Parameter n (counting from 1) holds 99 + n, so P5 is 104 and P48 is 147 in the module.
    for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = 100 + int(i);
    bms::KbBlock block;
    block.voltageK.fill(10000);
    block.voltageK[0] = 40000;  // -25536 in the file
    block.charge = {10100, -7, 10050, 3};
    block.discharge = {9900, 12, 10020, -4};
    block.temperatureK.fill(10000);
    module->withState([&](sim::ModuleState& s) {
        s.parameters = parameters;
        s.kbBlock = block;
    });
    const std::string bms = (dataDir + "/set.bms").toStdString();
    const std::string kb = (dataDir + "/set.kb").toStdString();
    // Both files are made from the same values the module holds, so the first diff finds no
    // differences.
    WriteBytes(QString::fromStdString(bms),
               QByteArray::fromStdString(bms::EncodeBmsFile(parameters)));
    WriteBytes(QString::fromStdString(kb),
               QByteArray::fromStdString(bms::EncodeKbFile(block, bms::KbForm::Long)));
    for (const char* what : {"params", "kb"}) {
        // Each item is compared with its own file.
        const VerbRun equal = run({"diff", what, what == std::string("kb") ? kb : bms});
        EXPECT_EQ(equal.exit, 0) << what << ": " << equal.out << equal.err;
        // An equal result still prints the count line, with 0.
        EXPECT_NE(equal.out.find("0 项与文件不同"), std::string::npos) << equal.out;
    }

    bms::ParameterValues changed = parameters;
    // Index 4 is P5 and index 47 is P48. Their module values are 104 and 147.
    changed[4] = 58000;  // Pack 过充告警极限值, mV
    changed[47] = -3;    // 加热器关闭温度, ℃
    WriteBytes(QString::fromStdString(bms), QByteArray::fromStdString(bms::EncodeBmsFile(changed)));
    const VerbRun params = run({"diff", "params", bms});
    EXPECT_EQ(params.exit, 1) << params.err;
    // Each differing value is printed as "caption：模块 value unit，文件 value unit".
    EXPECT_NE(params.out.find("Pack 过充告警极限值：模块 104 【mV】，文件 58000 【mV】"),
              std::string::npos)
        << params.out;
    EXPECT_NE(params.out.find("加热器关闭温度：模块 147 【℃】，文件 -3 【℃】"), std::string::npos)
        << params.out;
    EXPECT_NE(params.out.find("2 项与文件不同"), std::string::npos) << params.out;
    // --lang en changes the words but not the exit code or the numbers.
    const VerbRun english = run({"diff", "params", bms, "--lang", "en"});
    EXPECT_EQ(english.exit, 1);
    EXPECT_NE(english.out.find("module 104"), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("2 value(s) differ from the file"), std::string::npos)
        << english.out;
    // The --json result has equal=false and a differences object keyed by P number.
    const VerbRun json = run({"diff", "params", bms, "--json"});
    EXPECT_EQ(json.exit, 1);
    const QJsonObject o = Json(json.out);
    EXPECT_FALSE(o.value("equal").toBool(true));
    // QJsonObject returns its keys sorted, so "P48" comes before "P5".
    EXPECT_EQ(o.value("differences").toObject().keys(), QStringList({"P48", "P5"}));
    EXPECT_EQ(o.value("differences").toObject().value("P5").toObject().value("file").toInt(),
              58000);

    bms::KbBlock other = block;
    // Only discharge B differs, because temperature K 6 is not written to the file (see the next
    // line).
    other.discharge.b = -12;
    other.temperatureK[5] = 1;  // temperature K 6 is not in the file
    WriteBytes(QString::fromStdString(kb),
               QByteArray::fromStdString(bms::EncodeKbFile(other, bms::KbForm::Long)));
    const VerbRun calibration = run({"diff", "kb", kb});
    EXPECT_EQ(calibration.exit, 1) << calibration.err;
    // The K/B difference line has no unit, as the calibration page has none.
    EXPECT_NE(calibration.out.find("(放电电流)：模块 12，文件 -12"), std::string::npos)
        << calibration.out;
    EXPECT_NE(calibration.out.find("1 项与文件不同"), std::string::npos) << calibration.out;

    // A file that is not one is refused as write kb refuses it; nothing to compare.
    const QString broken = dataDir + "/broken.kb";
    // The same short file that write kb refuses in the earlier test.
    WriteBytes(broken, "10000\t10000\r\n");
    // Each run must exit 2 and print nothing on standard output. This covers a bad file, a missing
    // file, special files, an item that cannot be compared, and no arguments at all.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", "kb", broken.toStdString()},
          std::vector<std::string>{"diff", "params", broken.toStdString()},
          std::vector<std::string>{"diff", "params", "/no/such/file.bms"},
          // Read up to the bound of a parameter file, at once; every read error caught.
          std::vector<std::string>{"diff", "params", "/dev/zero"},
          std::vector<std::string>{"diff", "kb", "/dev/urandom"},
          std::vector<std::string>{"diff", "params", "/proc/self/mem"},
          std::vector<std::string>{"diff", "telemetry", bms}, std::vector<std::string>{"diff"}}) {
        const VerbRun r = run(args);
        EXPECT_EQ(r.exit, 2) << args.back() << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // The message for a broken kb file names the layout it expected.
    EXPECT_NE(run({"diff", "kb", broken.toStdString()}).err.find("不是长格式校准文件"),
              std::string::npos);
}

TEST_F(ModuleVerbsTest, diffWithoutAnAnswerExitsThreeAndWithoutThePortFour) {
    const std::string bms = (dataDir + "/set.bms").toStdString();
    WriteBytes(QString::fromStdString(bms),
               QByteArray::fromStdString(bms::EncodeBmsFile(bms::ParameterValues{})));
    // A missing port exits 4, as read does.
    const VerbRun missing = run({"diff", "params", bms, "--port", "/dev/no-such-port"}, false);
    EXPECT_EQ(missing.exit, 4) << missing.err;

    module->injectFault(sim::Fault::Status, 2);  // the login is refused
    const VerbRun refused = run({"diff", "params", bms});
    // For diff, a refused login exits 3. Exit 1 is kept for "values differ".
    EXPECT_EQ(refused.exit, 3) << "a refusal is not a difference";
    EXPECT_FALSE(refused.err.empty());

    module->clearFaults();
    module->injectFault(sim::Fault::Silence, 1);
    // Silence gives exit 3, and the message names the timeout.
    const VerbRun silent = run({"diff", "params", bms, "--timeout", "300"});
    EXPECT_EQ(silent.exit, 3);
    EXPECT_NE(silent.err.find("300 ms"), std::string::npos) << silent.err;
}

TEST_F(ModuleVerbsTest, historyWritesTheRecordsAndErasesOnlyAfterACompleteTransfer) {
    module->withState([](sim::ModuleState& s) {
        // 12 alarm history records and 7 auto-saved records.
        s.historyCount = 12;
        s.autoRecordCount = 7;
    });
    const struct {
        std::vector<std::string> args;
        std::size_t lines;  // the header and one per record
    } cases[] = {
        {{"history", "-o", "all.csv"}, 13},
        {{"history", "--last", "7", "-o", "last.csv"}, 8},
        {{"history", "--auto-saved", "-o", "auto.csv"}, 8},
    };
    // c is a copy so its output name can be replaced by a path inside the data folder.
    for (auto c : cases) {
        const QString file = dataDir + "/" + QString::fromStdString(c.args.back());
        c.args.back() = file.toStdString();
        const VerbRun r = run(c.args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(std::size_t(ReadBytes(file).count("\r\n")), c.lines) << c.args[1];
        // A complete transfer leaves no partial file. For all.csv that would be all.partial.csv.
        EXPECT_FALSE(
            QFile::exists(dataDir + "/" + QFileInfo(file).completeBaseName() + ".partial.csv"));
    }
    // Without --erase, a transfer leaves the module's records in place.
    EXPECT_EQ(module->stateSnapshot().historyCount, 12) << "nothing erased without --erase";
    const VerbRun erase =
        run({"history", "--auto-saved", "--erase", "-o", (dataDir + "/e.csv").toStdString()});
    ASSERT_EQ(erase.exit, 0) << erase.err;
    // With --erase and --auto-saved, the auto-saved records are erased once the transfer is
    // complete.
    EXPECT_EQ(module->stateSnapshot().autoRecordCount, 0);
    // --auto-saved and --last together are refused, and so is --last 257, which is past the
    // allowed range. Both exit 2.
    EXPECT_EQ(run({"history", "--auto-saved", "--last", "3", "-o", "x.csv"}).exit, 2);
    EXPECT_EQ(run({"history", "--last", "257", "-o", "x.csv"}).exit, 2);
}

TEST_F(ModuleVerbsTest, aTransferCutOffLeavesAPartialFileAndErasesNothing) {
    // 40 records keep the transfer running long enough for it to be cut off.
    module->withState([](sim::ModuleState& s) { s.historyCount = 40; });
    const QString file = dataDir + "/cut.csv";
    // Stops the module 700 ms after starting, in the middle of the transfer.
    std::thread cut([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        module->stop();
    });
    const VerbRun r = run({"history", "--erase", "-o", file.toStdString()});
    cut.join();
    // The cut shows either as a timeout (3) or as a lost port (4).
    EXPECT_TRUE(r.exit == 3 || r.exit == 4) << r.exit << " " << r.err;
    // The named output file is only made from a complete transfer.
    EXPECT_FALSE(QFile::exists(file));
    const QByteArray partial = ReadBytes(dataDir + "/cut.partial.csv");
    const auto lines = partial.count("\r\n");
    EXPECT_GT(lines, 1) << "the header and the records that arrived";
    // More than the header and fewer than all 40 records plus the header.
    EXPECT_LT(lines, 41);
    // The message names the partial file so the records that arrived can be found.
    EXPECT_NE(r.err.find("cut.partial.csv"), std::string::npos) << r.err;
}

TEST_F(ModuleVerbsTest, snapshotRecordsEverythingAndMarksWhatTheModuleDidNotAnswer) {
    // Every other item is answered, so the version is the only one missing.
    module->setUnanswered(protocol::code::kVersion);
    module->withState([](sim::ModuleState& s) {
        s.historyCount = 11;
        s.autoRecordCount = 3;
    });
    const QString dir = dataDir + "/ticket";
    const VerbRun r = run({"snapshot", "-o", dir.toStdString(), "--timeout", "300"});
    // One missing item fails the run with exit 1 and one line on standard error.
    ASSERT_EQ(r.exit, 1) << "the version was not answered: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const QJsonObject json = QJsonDocument::fromJson(ReadBytes(dir + "/snapshot.json")).object();
    for (const char* item : {"telemetry", "params", "kb", "clock", "delays", "capacity", "adc",
                             "serial", "exit-history"}) {
        EXPECT_TRUE(json.value(item).isObject()) << item;
        EXPECT_FALSE(json.value(item).toObject().contains("missing")) << item;
    }
    // The clock object also carries driftSeconds.
    EXPECT_TRUE(json.value("clock").toObject().contains("driftSeconds"));
    EXPECT_EQ(json.value("format").toInt(), 2);
    // The 2C charge delay is given in ms: the factory value gives 300.
    EXPECT_EQ(json.value("delays").toObject().value("charge2CMs").toInt(), 300) << "in ms";
    // Written indented by four spaces with "format" first, so the keys keep the order they were
    // written in.
    EXPECT_TRUE(ReadBytes(dir + "/snapshot.json").startsWith("{\n    \"format\": 2,\n"))
        << "keys in the order they were written";
    EXPECT_EQ(json.value("history").toObject().value("records").toInt(), 11);
    EXPECT_EQ(json.value("auto-saved").toObject().value("records").toInt(), 3);
    // 12 lines are the header plus 11 history records. The 4 lines of auto-saved.csv are the
    // header plus 3.
    EXPECT_EQ(ReadBytes(dir + "/history.csv").count("\r\n"), 12);
    EXPECT_EQ(ReadBytes(dir + "/auto-saved.csv").count("\r\n"), 4);
    // The missing item's entry holds the reason, which includes the timeout.
    const QString missing = json.value("version").toObject().value("missing").toString();
    EXPECT_TRUE(missing.contains("300 ms")) << missing.toStdString();
    EXPECT_TRUE(json.value("tool").toString().startsWith("qorbms "));
    EXPECT_EQ(json.value("port").toString().toStdString(), module->devicePath());
    const QByteArray trace = ReadBytes(dir + "/trace.txt");
    EXPECT_TRUE(trace.contains("tx 00 00 04 01 01 55 AA 05")) << "the login request";
    EXPECT_TRUE(trace.contains("tx 00 00 04 01 02 55 AA 06")) << "the logout request";
}

// A module that answers only some requests: every item it refused or left unanswered is
// marked in the folder, told on standard error one line each, and fails the run (exit 1),
// except the rated capacity, which a standard 3U module does not have.
TEST_F(ModuleVerbsTest, aSnapshotWithMissingItemsTellsEachAndExitsOne) {
    // The request codes for every item a snapshot reads except telemetry: both record logs, then
    // each read item's own request.
    std::vector<std::uint8_t> allButTelemetry = {protocol::code::kReadHistory,
                                                 protocol::code::kReadAutoRecords};
    for (const char* item : {"params", "kb", "version", "clock", "delays", "capacity", "adc",
                             "serial", "exit-history"})
        allButTelemetry.push_back(cli::FindReadItem(item)->request);
    const struct {
        const char* what;
        std::vector<std::uint8_t> unanswered;
        int exit;
        std::vector<const char*> missing;
    } cases[] = {
        {"all but telemetry",
         allButTelemetry,
         1,
         {"params", "kb", "version", "clock", "delays", "capacity", "adc", "serial", "exit-history",
          "history", "auto-saved"}},
        {"the serial number", {protocol::code::kReadSerial}, 1, {"serial"}},
        {"the alarm history", {protocol::code::kReadHistory}, 1, {"history"}},
        {"the rated capacity alone", {protocol::code::kReadRatedCapacity}, 0, {"capacity"}},
        {"nothing", {}, 0, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh module per case, so the codes left unanswered in one case do not carry into the
        // next.
        startModule({});
        for (const std::uint8_t code : c.unanswered) module->setUnanswered(code);
        // The first case writes ticket1, which is checked after the loop.
        const QString dir = dataDir + "/ticket" + QString::number(++round);
        const VerbRun r =
            run({"snapshot", "-o", dir.toStdString(), "--timeout", "500", "--lang", "en"});
        EXPECT_EQ(r.exit, c.exit) << r.err;
        // Whatever is missing, standard output names the snapshot.json that was written.
        EXPECT_EQ(r.out, (dir + "/snapshot.json").toStdString() + "\n") << "the folder is written";
        const QJsonObject json =
            QJsonDocument::fromJson(ReadBytes(dir + "/snapshot.json")).object();
        // One line per missing item, in the order they were read, each naming its item.
        std::vector<std::string> lines;
        std::istringstream err(r.err);
        for (std::string line; std::getline(err, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), c.missing.size()) << r.err;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(c.missing[i]);
            // rfind with position 0 is a prefix check: each line starts with the verb's name.
            EXPECT_EQ(lines[i].rfind("qorbms snapshot: ", 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find("(missing)"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("500 ms"), std::string::npos) << "the reason: " << lines[i];
            EXPECT_TRUE(json.value(c.missing[i]).toObject().contains("missing"));
        }
        // Telemetry is never made unanswered here, so it must never be marked missing.
        EXPECT_FALSE(json.value("telemetry").toObject().contains("missing"));
    }
    // The record logs that got no answer are left as partial files, as they were.
    const QString all = dataDir + "/ticket1";
    EXPECT_TRUE(QFile::exists(all + "/history.partial.csv"));
    EXPECT_TRUE(QFile::exists(all + "/auto-saved.partial.csv"));
    EXPECT_TRUE(QFile::exists(all + "/trace.txt"));
}

// What `read` prints goes back through `write` as it is, units and all, and a fresh module's
// values survive the round: read, write what was printed, read again, the same text.
TEST_F(ModuleVerbsTest, whatReadPrintsWriteTakesBack) {
    const struct {
        const char* item;
        std::size_t values;  // the printed lines `write` takes, each "caption: value unit"
        void (*prepare)(sim::ModuleState&);
    } cases[] = {
        {"delays", 4, nullptr},
        {"delays", 4,
         [](sim::ModuleState& s) {
             // Four stored delays that differ from the factory ones. Their printed ms values must
             // survive the round trip.
             s.overCurrentDelays = {300, 5, 610, 1};
         }},
        {"capacity", 1, nullptr},
        // The page shows 149 Ah for 149999 mAh; written back, it reads 149 Ah again.
        {"capacity", 1, [](sim::ModuleState& s) { s.ratedCapacityMah = 149999; }},
        {"serial", 1, nullptr},
        {"serial", 1, [](sim::ModuleState& s) { s.serialNumber = {'A', ' ', 'B', '-', '7', 0}; }},
        // The time and a weekday the date does not have: the module keeps the one it was given.
        {"clock", 2,
         [](sim::ModuleState& s) {
             // As the clock test below shows, the fields are year, month, weekday, day, hour,
             // minute and second. The date is 2031-07-09 22:15:00 and the weekday 3.
             s.clock.set({2031, 7, 3, 9, 22, 15, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.prepare ? " (set)" : " (factory)"));
        // Cases without prepare read the module as it was left by the case before it, starting
        // from factory values.
        if (c.prepare) module->withState(c.prepare);
        const VerbRun before = run({"read", c.item});
        ASSERT_EQ(before.exit, 0) << before.err;
        std::vector<std::string> args{"write", c.item};
        std::istringstream lines(before.out);
        std::string line;
        // Takes the text after ": " from the first c.values lines, unit and all. For clock these
        // are the time and the weekday.
        while (args.size() < 2 + c.values && std::getline(lines, line))
            args.push_back(line.substr(line.find(": ") + 2));
        // Too few lines in read's output means the format changed, and write would get the wrong
        // arguments.
        ASSERT_EQ(args.size(), 2 + c.values) << before.out;
        const VerbRun wrote = run(args);
        ASSERT_EQ(wrote.exit, 0) << wrote.err;
        const VerbRun after = run({"read", c.item});
        ASSERT_EQ(after.exit, 0) << after.err;
        // The clock moves between the two reads, so the full text cannot be compared.
        if (std::string(c.item) == "clock") {
            // The clock ticks on: the same minute and the weekday as it was given.
            EXPECT_EQ(after.out.substr(0, 30), before.out.substr(0, 30)) << after.out;
            EXPECT_NE(after.out.find("星期: 3\n"), std::string::npos) << after.out;
        } else {
            EXPECT_EQ(after.out, before.out);
            // write prints its read-back the same way read prints the item.
            EXPECT_EQ(wrote.out, before.out) << "write prints what read prints";
        }
    }

    // K/B goes round through the window's file.
    module->withState([](sim::ModuleState& s) { s.kbBlock.charge = {10120, -40, 10030, 6}; });
    const sim::ModuleState before = module->stateSnapshot();
    const std::string first = (dataDir + "/first.kb").toStdString();
    const std::string second = (dataDir + "/second.kb").toStdString();
    // read kb -o, write kb, read kb -o again: the two files must match byte for byte.
    ASSERT_EQ(run({"read", "kb", "-o", first}).exit, 0);
    const VerbRun kb = run({"write", "kb", first});
    ASSERT_EQ(kb.exit, 0) << kb.err;
    ASSERT_EQ(run({"read", "kb", "-o", second}).exit, 0);
    EXPECT_EQ(ReadBytes(QString::fromStdString(second)), ReadBytes(QString::fromStdString(first)));
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge, before.kbBlock.charge);
    EXPECT_EQ(module->stateSnapshot().kbBlock.voltageK, before.kbBlock.voltageK);
}

TEST_F(ModuleVerbsTest, valuesCarryTheirUnitsInTheirKeysInTheWindowsOrder) {
    module->withState([](sim::ModuleState& s) {
        // Stored in 100 ms steps: 120, 2, 300 and 5 become 12000, 200, 30000 and 500 ms in the
        // JSON.
        s.overCurrentDelays = {120, 2, 300, 5};
        // 149999 mAh shows as 149 Ah, with the remainder dropped.
        s.ratedCapacityMah = 149999;
        // Main, minor, revision, then year, month and day, which become buildDate "2014.12.05".
        // The function text is empty.
        s.version = {3, 1, 4, 2014, 12, 5, {}, {}};
        s.version.hardware = {'H', 'W', '2'};
        // Running minutes, run minutes, runs, and last exit reason 2, whose text appears in the
        // JSON.
        s.runHistory = {600, 30, 9, 2};
        // As the expected JSON shows: 2030-01-09 08:07:06 with weekday 2.
        s.clock.set({2030, 1, 2, 9, 8, 7, 6});  // a Wednesday the host called Tuesday
    });
    const struct {
        const char* item;
        const char* json;  // the start of the object
    } cases[] = {
        {"delays",
         R"({"charge1CMs":12000,"charge2CMs":200,"discharge1CMs":30000,"discharge2CMs":500})"},
        {"capacity", R"({"ratedCapacityAh":149})"},
        {"version",
         R"({"main":3,"minor":1,"revision":4,"buildDate":"2014.12.05","hardware":"HW2","function":""})"},
        {"clock", R"({"time":"2030-01-09 08:07:0)"},
        {"exit-history",
         R"({"runningMinutes":600,"runMinutes":30,"runs":9,"lastExitReason":2,"lastExitReasonText":"空闲"})"},
        {"params", R"({"P1":56000,"P2":54000,"P3":)"},
        {"telemetry", R"({"time":")"},
    };
    // Only the start of each object is compared. Those keys must come first, in this order, with
    // these values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const VerbRun r = run({"read", c.item, "--json"});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, std::strlen(c.json)), c.json) << r.out;
    }
    const QJsonObject clock = Json(run({"read", "clock", "--json"}).out);
    // The weekday is the stored one, not one worked out from the date.
    EXPECT_EQ(clock.value("weekday").toInt(), 2) << "the weekday the host gave, not the date's";
    EXPECT_TRUE(clock.contains("driftSeconds"));
    const VerbRun telemetry = run({"read", "telemetry", "--json"});
    // In telemetry, time comes before the values, and the cells follow grid order. Sorted text
    // would put V10 before V2.
    EXPECT_LT(telemetry.out.find("\"time\""), telemetry.out.find("\"PACK\":"));
    EXPECT_LT(telemetry.out.find("\"V2\":"), telemetry.out.find("\"V10\":")) << "grid order";

    // The text: the page's caption, the value as the page shows it, its unit.
    const VerbRun text = run({"read", "version"});
    // The version's build date shows as the page shows it.
    EXPECT_NE(text.out.find("编译时间: 2014.12.05\n"), std::string::npos) << text.out;
    const VerbRun capacity = run({"read", "capacity"});
    // The whole text of the capacity item is one line.
    EXPECT_EQ(capacity.out, "额定容量: 149 【AH】\n");
}

// write --json: one object, what was written and what was read back, keyed as `read`.
TEST_F(ModuleVerbsTest, writeJsonShowsTheValueWrittenAndReadBack) {
    const struct {
        std::vector<std::string> args;
        const char* json;
    } cases[] = {
        {{"write", "capacity", "150Ah", "--json"},
         R"({"written":{"ratedCapacityAh":150},"readBack":{"ratedCapacityAh":150}})"},
        {{"write", "delays", "1000", "ms", "200ms", "3000 mS", "500【mS】", "--json"},
         R"({"written":{"charge1CMs":1000,"charge2CMs":200,"discharge1CMs":3000,"discharge2CMs":500},)"
         R"("readBack":{"charge1CMs":1000,"charge2CMs":200,"discharge1CMs":3000,"discharge2CMs":500}})"},
        {{"write", "serial", "SN 42", "--json"},
         R"({"written":{"serialNumber":"SN 42"},"readBack":{"serialNumber":"SN 42"}})"},
        {{"write", "clock", "2029-05-06 07:08:09", "4", "--json"},
         R"({"written":{"time":"2029-05-06 07:08:09","weekday":4},"readBack":{"time":"2029-05-06 07:08:)"},
        {{"write", "buzzer", "on", "--json"}, R"({"written":{"buzzer":"on"}})"},
        {{"write", "history-counters", "10", "2", "3", "1", "--json"},
         R"({"written":{"runningMinutes":10,"runMinutes":2,"runs":3,"lastExitReason":1,)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const VerbRun r = run(c.args);
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, std::strlen(c.json)), c.json) << r.out;
        EXPECT_FALSE(Json(r.out).isEmpty()) << "one JSON object: " << r.out;
    }
    const QString kb = dataDir + "/module.kb";
    ASSERT_EQ(run({"read", "kb", "-o", kb.toStdString()}).exit, 0);
    // A file read from the module and written back gives the same object for written and readBack.
    const QJsonObject written = Json(run({"write", "kb", kb.toStdString(), "--json"}).out);
    EXPECT_EQ(written.value("written").toObject(), written.value("readBack").toObject());
    EXPECT_TRUE(written.value("readBack").toObject().contains("ChargeK"));
    // A weekday outside 1..7 is refused before anything is sent.
    EXPECT_EQ(run({"write", "clock", "2029-05-06 07:08:09", "8"}).exit, 2);
}

// A limit on the size of every file this process writes (RLIMIT_FSIZE, SIGXFSZ ignored):
// write() fails with EFBIG as on a full disk. The serial line is no file and keeps working.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
    // process. Only the soft limit is lowered, and rlim_max is kept.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit lowered{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the old limit and the old handler, so writes after the scope are not limited.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    // The limit in force before construction, put back by the destructor.
    rlimit previous_{};
    // The SIGXFSZ handler in force before construction, put back by the destructor.
    void (*previousHandler_)(int) = nullptr;
};

// Every verb exits 5 when a local file cannot be written, and an existing file stays whole.
TEST_F(ModuleVerbsTest, aFileThatCannotBeWrittenExitsFiveAndKeepsTheOldFile) {
    // 30 records, so a history or snapshot transfer writes more than the size limit allows.
    module->withState([](sim::ModuleState& s) { s.historyCount = 30; });
    const QString old = dataDir + "/old.bms";
    const QString oldKb = dataDir + "/old.kb";
    const QByteArray kept = "the good set\r\n";
    // These existing files must still hold these bytes after the failed writes into them.
    WriteBytes(old, kept);
    WriteBytes(oldKb, kept);
    // A folder where -o expects a file. It must still be a folder afterwards.
    const QString folder = dataDir + "/taken.bms";
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool fullDisk;  // run under a 120-byte file size limit (the port lock still fits)
    } cases[] = {
        {"a folder where the file should be",
         {"read", "params", "-o", folder.toStdString()},
         false},
        {"a missing folder", {"read", "params", "-o", "/nonexistent/x.bms"}, false},
        {"params on a full disk", {"read", "params", "-o", old.toStdString()}, true},
        {"kb on a full disk", {"read", "kb", "-o", oldKb.toStdString()}, true},
        {"snapshot on a full disk", {"snapshot", "-o", (dataDir + "/ticket").toStdString()}, true},
        {"history into a missing folder", {"history", "-o", "/nonexistent/h.csv"}, false},
        {"history on a full disk", {"history", "-o", (dataDir + "/h.csv").toStdString()}, true},
        {"a trace that cannot be written",
         {"read", "telemetry", "--trace", "/nonexistent/trace.txt"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VerbRun r;
        {
            // The limit lives only in this block, so it is lifted as soon as the run returns.
            std::optional<FileSizeLimit> limit;
            if (c.fullDisk) limit.emplace(120);
            std::vector<std::string> english = c.args;
            english.insert(english.end(), {"--lang", "en"});
            r = run(english);
        }
        // Every way a local file can fail to be written exits 5 with an English message containing
        // "cannot".
        EXPECT_EQ(r.exit, 5) << r.err;
        EXPECT_NE(r.err.find("cannot"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(old), kept);
    EXPECT_EQ(ReadBytes(oldKb), kept);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The history that failed on a full disk left no complete file behind.
    EXPECT_FALSE(QFile::exists(dataDir + "/h.csv"));
}

// watch --record: a recording that fails exits 5 however the store fails.
TEST_F(ModuleVerbsTest, aRecordingThatFailsExitsFive) {
    // The handle lives in its own scope so it is gone before removeDatabase, which Qt wants done
    // with no connection still in use.
    const auto sql = [](const QString& db, const QString& statement) {
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            c.setDatabaseName(db);
            ASSERT_TRUE(c.open());
            QSqlQuery q(c);
            ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase("fixture");
    };
    const struct {
        const char* name;
        std::function<void(const QString& dataAccess)> prepare;
        bool fullDisk;
    } cases[] = {
        {"Data.db is not a database",
         [](const QString& d) { WriteBytes(d + "/Data.db", QByteArray(4096, 'x')); }, false},
        {"NoModule has other columns",
         [&](const QString& d) { sql(d + "/Data.db", "CREATE TABLE NoModule (x INTEGER)"); },
         false},
        {"NoModule is a view",
         [&](const QString& d) { sql(d + "/Data.db", "CREATE VIEW NoModule AS SELECT 1 AS x"); },
         false},
        {"a full disk", [](const QString&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so a broken Data.db from one case does not carry into the
        // next.
        dataDir = FreshQDir("record");
        ASSERT_TRUE(QDir().mkpath(dataDir + "/DataAccess"));
        // Each prepare breaks the store in its own way before watch --record runs.
        c.prepare(dataDir + "/DataAccess");
        VerbRun r;
        {
            std::optional<FileSizeLimit> limit;
            // 300 bytes, enough for a little to be written before the store fails.
            if (c.fullDisk) limit.emplace(300);
            r = run({"watch", "--count", "2", "--every", "0.05", "--record"});
        }
        EXPECT_EQ(r.exit, 5) << r.err;
        // The reason is told on standard error under the tool's name.
        EXPECT_NE(r.err.find("qorbms: "), std::string::npos) << "the reason is told";
    }
}

// -o into something that is not a regular file writes into it and leaves it what it is; "-"
// is standard output.
TEST_F(ModuleVerbsTest, readOutputIntoSpecialFilesNeverReplacesThem) {
    const QByteArray expected =
        QByteArray::fromStdString(bms::EncodeBmsFile(bms::ParameterValues{}));
    module->withState([](sim::ModuleState& s) { s.parameters = bms::ParameterValues{}; });

    // Writes to /dev/full fail with ENOSPC, told as "No space", exit 5.
    const VerbRun full = run({"read", "params", "-o", "/dev/full"});
    EXPECT_EQ(full.exit, 5) << full.err;
    EXPECT_NE(full.err.find("No space"), std::string::npos) << full.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    // The device is still a character device, so it was written into rather than replaced.
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const QString fifo = dataDir + "/pipe";
    // Opening a FIFO to write blocks until a reader opens it, so the reader runs on its own thread
    // before the verb.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = ReadBytes(fifo); });
    const VerbRun piped = run({"read", "params", "-o", fifo.toStdString()});
    reader.join();
    EXPECT_EQ(piped.exit, 0) << piped.err;
    // The reader got exactly the parameter file.
    EXPECT_EQ(received, expected);
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // The FIFO is still a FIFO after the write.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Standard output sent to a file for the run, as a shell's "> out" does.
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        const QString out = FreshQDir("stdout") + "/out.bms";
        // Output already buffered goes to the real standard output before the descriptor is
        // switched.
        std::fflush(stdout);
        // The original standard output is kept so it can be put back after the run.
        const int saved = ::dup(STDOUT_FILENO);
        const int fd =
            ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        // With standard output sent to the file, "-" and "/dev/stdout" must both write the
        // parameter file there.
        const VerbRun r = run({"read", "params", "-o", name});
        // The verb's output is flushed into the file before the original standard output is
        // restored.
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(ReadBytes(out), expected);
        // "-" must not be made as a file of that name.
        EXPECT_FALSE(QFile::exists("-"));
    }
}

// Values the module would store cut or wrapped are refused: exit 2, nothing sent.
TEST_F(ModuleVerbsTest, valuesOutsideTheirRangeAreRefusedNotCut) {
    // After the refusals, the serial and the history counters must equal these.
    const sim::ModuleState before = module->stateSnapshot();
    const struct {
        std::vector<std::string> args;
        const char* named;  // the value the message names
    } cases[] = {
        {{"write", "serial", "ABCDEFGHIJKLMNOPQRST"}, "19 at most"},  // 20 bytes
        {{"write", "serial", "电池模块编号一二三四"}, "20 bytes"},    // 10 characters, 20 bytes
        {{"write", "history-counters", "-1", "0", "0", "0"}, "RUNNING-MINUTES"},
        {{"write", "history-counters", "0", "-5", "0", "0"}, "RUN-MINUTES"},
        {{"write", "history-counters", "0", "0", "0xFFFFFFFF", "0"}, "RUNS"},
        {{"write", "life-counters", "101", "100", "0", "0"}, "SOC"},
        {{"write", "life-counters", "50", "-1", "0", "0"}, "RETENTION"},
        {{"write", "life-counters", "50", "100", "-3", "0"}, "DISCHARGES"},
        {{"write", "life-counters", "50", "100", "3", "-7"}, "TOTAL-AH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        std::vector<std::string> english = c.args;
        english.insert(english.end(), {"--lang", "en"});
        const VerbRun r = run(english);
        EXPECT_EQ(r.exit, 2) << r.err;
        // Each message names the field that is out of range in its own words.
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
    const sim::ModuleState after = module->stateSnapshot();
    EXPECT_EQ(after.serialNumber, before.serialNumber);
    EXPECT_EQ(after.runHistory, before.runHistory);

    // The edges themselves are written.
    EXPECT_EQ(run({"write", "serial", "ABCDEFGHIJKLMNOPQRS"}).exit, 0);
    EXPECT_EQ(run({"write", "history-counters", "0", "0", "0", "-1"}).exit, 0);
    EXPECT_EQ(run({"write", "life-counters", "0", "100", "0", "0"}).exit, 0);
}

// The messages and the human lines follow --lang, else [UI] lang of the data folder's
// ParaSeting.ini, else Chinese; the JSON is the same in every language.
TEST_F(ModuleVerbsTest, messagesAndHumanLinesFollowTheLanguage) {
    module->withState([](sim::ModuleState& s) { s.runHistory = {10, 20, 30, 3}; });
    // The text for exit reason 3 as the Chinese source and, below, its English translation. The
    // two must differ or the test could not tell the languages apart.
    const std::string reason(bms::ExitReasonText(3));
    ASSERT_TRUE(common::ApplyLanguage(common::Language::English));
    const std::string englishReason = common::TrUtf8("records", reason);
    // Switched back at once, so the cases start in Chinese.
    common::ApplyLanguage(common::Language::Chinese);
    ASSERT_NE(englishReason, reason);

    const struct {
        const char* why;
        const char* ini;  // ParaSeting.ini of the data folder; nullptr: none
        std::vector<std::string> options;
        bool english;
    } cases[] = {
        {"no setting", nullptr, {}, false},
        {"--lang en", nullptr, {"--lang", "en"}, true},
        {"[UI] lang=en", "[UI]\r\nlang=en\r\n", {}, true},
        {"--lang zh over [UI] lang=en", "[UI]\r\nlang=en\r\n", {"--lang", "zh"}, false},
    };
    // The JSON from the first case. Every later case must print the same bytes.
    std::string json;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh folder per case, so a ParaSeting.ini from one case does not affect the next.
        dataDir = FreshQDir("lang");
        if (c.ini) WriteBytes(dataDir + "/ParaSeting.ini", c.ini);
        // Adds the case's language options after the verb's own arguments.
        const auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), c.options.begin(), c.options.end());
            return run(args);
        };
        const VerbRun human = with({"read", "exit-history"});
        ASSERT_EQ(human.exit, 0) << human.err;
        // The code and its text on one line.
        EXPECT_NE(human.out.find(": 3 (" + (c.english ? englishReason : reason) + ")\n"),
                  std::string::npos)
            << human.out;
        // The test expects none of the listed bytes in the output exactly when the run is English.
        EXPECT_EQ(human.out.find_first_of("\xE4\xE5\xE6\xE7\xE8\xE9") == std::string::npos,
                  c.english)
            << human.out;

        const VerbRun machine = with({"read", "exit-history", "--json"});
        ASSERT_EQ(machine.exit, 0) << machine.err;
        if (json.empty()) json = machine.out;
        EXPECT_EQ(machine.out, json) << "JSON keys and values are the same in every language";

        // Usage messages follow the language too.
        EXPECT_EQ(with({"read", "kb", "--csv"}).err,
                  c.english ? "qorbms read: --csv is for telemetry and adc\n"
                            : "qorbms read: --csv 只用于 telemetry 和 adc\n");

        module->injectFault(sim::Fault::Silence, 1);
        const VerbRun silent = with({"read", "telemetry", "--timeout", "300"});
        // The fault is cleared before the checks, so a failing check does not leave the module
        // silent for the next case.
        module->clearFaults();
        EXPECT_EQ(silent.exit, 3);
        const std::string port = module->devicePath();
        // The two languages put the port and the timeout in different places, so both the start
        // and the end of the message are checked.
        const std::string head = c.english ? "qorbms: no answer on " + port + " to "
                                           : "qorbms: " + port + " 上 300 ms 内没有对 ";
        const std::string tail = c.english ? " within 300 ms\n" : " 的应答\n";
        EXPECT_EQ(silent.err.substr(0, head.size()), head) << silent.err;
        ASSERT_GE(silent.err.size(), tail.size());
        EXPECT_EQ(silent.err.substr(silent.err.size() - tail.size()), tail) << silent.err;
    }
    // Runs in this process may have switched the language, so it is set back to Chinese for the
    // tests that follow.
    common::ApplyLanguage(common::Language::Chinese);
}

}  // namespace
}  // namespace qor::test
