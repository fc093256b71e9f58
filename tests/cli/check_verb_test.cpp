// `qorbms check` against the virtual module: a passing plan, each kind of limit broken by a
// value or a fault of the module, the JUnit file read back with an XML parser, and the exit
// codes of a broken plan, a silent module, a missing port and an unwritable result file.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bms/calibration_files.h"
#include "cli/commands.h"
#include "protocol/codes.h"
#include "sim/virtual_module.h"
#include "support/test_files.h"
#include "support/verb_run.h"

namespace qor::test {
namespace {

// Thirteen steps: six limits, three status checks, the golden parameter file, the K range, the
// clock drift and the serial pattern, reported in that order. The golden path is relative; SetUp
// writes that file beside the plan in the data directory.
const char* const kPlan = R"(title = "EOL 16S 100 Ah"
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
protections = "none"
faults = "none"
[params]
golden = "golden.bms"
[calibration]
k_range = [9000, 11000]
[clock]
max_drift_s = 5
[serial]
pattern = "^QOR3U48100-[0-9]{4}$"
)";

class CheckVerbTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::SimOptions options;
        options.baud = 115200;
        // The simulator runs at the same baud the check command is given.
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        // ASSERT ends the test here if the virtual port could not be started.
        ASSERT_TRUE(module->start(&error)) << error;
        // Fixed telemetry within every limit: 3300 mV cells with zero spread, a 52800 mV pack,
        // -120 mA, 24 °C and 76 % SOC.
        telemetry::ModuleTelemetry t{};
        t.V.fill(3300);
        t.PACK = 52800;
        t.I = -120;
        t.T.fill(24);
        t.SOC = 76;
        module->setFixedTelemetry(t);
        // The golden file is encoded from the module's own parameters, so the params step passes
        // until a case changes one.
        const std::string golden = bms::EncodeBmsFile(module->stateSnapshot().parameters);
        WriteBytes(dir + "/golden.bms", QByteArray::fromStdString(golden));
        // The plan is rewritten on each SetUp, undoing any plan a test wrote before.
        WriteBytes(QString::fromStdString(plan), kPlan);
    }

    // Runs the check verb in process with the given arguments first. It then adds the virtual
    // module's port (unless another port is passed), the baud and the test directory as data
    // directory.
    VerbRun check(std::vector<std::string> args, std::string port = {}) {
        args.insert(args.begin(), "check");
        for (const std::string& a :
             {std::string("--port"), port.empty() ? module->devicePath() : port,
              std::string("--baud"), std::string("115200"), std::string("--data-dir"),
              dir.toStdString()})
            args.push_back(a);
        return RunVerbInProcess(std::move(args));
    }

    // dir is declared before plan because plan's initialiser reads it, and members initialise in
    // declaration order.
    QString dir = FreshQDir("check");
    std::string plan = (dir + "/plan.toml").toStdString();
    std::unique_ptr<sim::VirtualModule> module;
};

// The JUnit file as "element attribute=value ..." lines, in document order.
QStringList JUnitOutline(const QString& path, QString* error) {
    // Only start elements are kept, each with its attributes in document order, so a failure
    // element becomes its own line after its testcase.
    QXmlStreamReader xml(ReadBytes(path));
    QStringList seen;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        QString line = xml.name().toString();
        for (const QXmlStreamAttribute& a : xml.attributes())
            line += u' ' + a.name().toString() + u'=' + a.value().toString();
        seen << line;
    }
    // error is written only when parsing failed, so callers pass an empty string and test it
    // afterwards.
    if (xml.hasError()) *error = xml.errorString();
    return seen;
}

TEST_F(CheckVerbTest, aModuleThatMeetsThePlanPassesEveryStep) {
    const QString junit = dir + "/result.xml";
    // --set-clock sets the module clock before the drift is judged, so the clock step passes as
    // well.
    const VerbRun r = check({plan, "--set-clock", "--junit", junit.toStdString()});
    ASSERT_EQ(r.exit, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("EOL 16S 100 Ah"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("limits.cell_mv"), std::string::npos) << r.out;

    QString error;
    const QStringList outline = JUnitOutline(junit, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // testsuites and testsuite, then one testcase line per step, with no failure lines between
    // them.
    ASSERT_EQ(outline.size(), 2 + 13) << outline.join('\n').toStdString();
    EXPECT_EQ(outline[0], "testsuites tests=13 failures=0");
    EXPECT_EQ(outline[1], "testsuite name=EOL 16S 100 Ah tests=13 failures=0 errors=0");
    EXPECT_EQ(outline[2], "testcase classname=qorbms.check name=limits.cell_mv");
    EXPECT_EQ(outline[14], "testcase classname=qorbms.check name=serial.pattern");
}

TEST_F(CheckVerbTest, eachBrokenLimitFailsItsStepAndTheOthersStillRun) {
    const struct {
        const char* step;
        std::function<void(sim::VirtualModule&)> breakIt;
        const char* measured;
    } cases[] = {
        {"limits.cell_mv",
         [](sim::VirtualModule& m) {
             auto t = m.telemetry();
             t.V.fill(3700);  // every cell: the spread stays within its limit
             m.setFixedTelemetry(t);
         },
         "V1 3700 mV (采样 1/3)"},
        {"limits.temperature_c",
         [](sim::VirtualModule& m) {
             auto t = m.telemetry();
             t.T[2] = 51;
             m.setFixedTelemetry(t);
         },
         "T3 51 °C (采样 1/3)"},
        {"status.protections",
         [](sim::VirtualModule& m) {
             auto t = m.telemetry();
             t.Protection = 1u << 7;
             m.setFixedTelemetry(t);
         },
         "discharge_overcurrent"},
        {"params.golden",
         [](sim::VirtualModule& m) {
             // One changed parameter makes the module differ from the golden file written in
             // SetUp.
             m.withState([](sim::ModuleState& s) { s.parameters[4] += 10; });
         },
         nullptr},
        {"calibration.k_range",
         [](sim::VirtualModule& m) {
             // 12000 lies above the plan's K range of 9000 to 11000.
             m.withState([](sim::ModuleState& s) { s.kbBlock.charge.k = 12000; });
         },
         "ChargeK 12000"},
        {"serial.pattern",
         [](sim::VirtualModule& m) {
             m.withState([](sim::ModuleState& s) {
                 // A serial of X followed by zeros fails the pattern, and measured shows the text
                 // quoted.
                 s.serialNumber.fill(0);
                 s.serialNumber[0] = 'X';
             });
         },
         "\"X\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // SetUp runs again for each case, so every case starts from a fresh module with passing
        // telemetry and the full plan.
        SetUp();
        c.breakIt(*module);
        const QString junit = dir + "/broken.xml";
        const VerbRun r = check({plan, "--json", "--junit", junit.toStdString()});
        // Exit 1: the plan ran, but at least one step failed.
        EXPECT_EQ(r.exit, 1) << r.err;
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
        EXPECT_EQ(json.value("title").toString(), "EOL 16S 100 Ah");
        EXPECT_FALSE(json.value("passed").toBool(true));
        const QJsonArray steps = json.value("steps").toArray();
        EXPECT_EQ(steps.size(), 13) << "every step ran";
        for (const QJsonValue& v : steps) {
            const QJsonObject s = v.toObject();
            const bool isIt = s.value("name").toString() == QLatin1String(c.step);
            // Without --set-clock the clock step judges the module's own clock.
            if (s.value("name") == "clock.max_drift_s") continue;
            EXPECT_EQ(s.value("passed").toBool(), !isIt)
                << s.value("name").toString().toStdString();
            if (!isIt) continue;
            if (c.measured) {
                EXPECT_EQ(s.value("measured").toString().toStdString(), c.measured);
            }
            EXPECT_FALSE(s.value("reason").toString().isEmpty());
        }
        QString error;
        const QStringList outline = JUnitOutline(junit, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The JUnit file holds a failure element for the broken step, whose message begins with
        // the check's expectation prefix.
        EXPECT_TRUE(outline.filter("failure message=期望 ").size() >= 1)
            << outline.join('\n').toStdString();
    }
}

TEST_F(CheckVerbTest, exitCodesTellWhatWentWrong) {
    // A plan error: the place in the plan, exit 2, nothing sent.
    WriteBytes(QString::fromStdString(plan), "[limits]\ncell_mv = [3650, 2800]\n");
    // The answered-request count shows that a rejected plan sends nothing to the module.
    const std::uint64_t before = module->counters().requestsAnswered;
    const VerbRun reversed = check({plan});
    EXPECT_EQ(reversed.exit, 2);
    EXPECT_NE(reversed.err.find(plan + ":2:11: "), std::string::npos) << reversed.err;
    EXPECT_EQ(module->counters().requestsAnswered, before);
    WriteBytes(QString::fromStdString(plan), "[params]\ngolden = \"missing.bms\"\n");
    const VerbRun missing = check({plan});
    EXPECT_EQ(missing.exit, 2);
    // Column 10 is the opening quote of the golden path after "golden = ".
    EXPECT_NE(missing.err.find(plan + ":2:10: "), std::string::npos) << missing.err;
    EXPECT_EQ(check({dir.toStdString() + "/no-plan.toml"}).exit, 2);
    // Files without end or that cannot be read: refused at once, nothing sent.
    EXPECT_EQ(check({"/dev/zero"}).exit, 2);
    // Endless and unreadable sources given as the golden file are each reported at the golden
    // value's place, with the path named.
    for (const char* golden : {"/dev/zero", "/dev/urandom", "/proc/self/mem"}) {
        SCOPED_TRACE(golden);
        WriteBytes(QString::fromStdString(plan),
                   QByteArray("[params]\ngolden = \"") + golden + "\"\n");
        const VerbRun r = check({plan});
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find(plan + ":2:10: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(golden), std::string::npos) << r.err;
    }
    EXPECT_EQ(module->counters().requestsAnswered, before);

    // The earlier cases left a broken plan behind, so the full plan is written back before port
    // and module faults are tried.
    WriteBytes(QString::fromStdString(plan), kPlan);
    // Exit 4 for a port that cannot be opened.
    EXPECT_EQ(check({plan}, "/dev/no-such-port").exit, 4);

    // A read that gets no answer fails its step with the reason; the other steps still run.
    module->setUnanswered(protocol::code::kReadSerial);
    const VerbRun noSerial = check({plan, "--json", "--timeout", "300"});
    EXPECT_EQ(noSerial.exit, 1) << noSerial.err;
    const QJsonArray steps = QJsonDocument::fromJson(QByteArray::fromStdString(noSerial.out))
                                 .object()
                                 .value("steps")
                                 .toArray();
    ASSERT_EQ(steps.size(), 13) << noSerial.out;
    // The first step, cell_mv, still passes, and the serial step stays last.
    EXPECT_TRUE(steps.first().toObject().value("passed").toBool());
    const QJsonObject serial = steps.last().toObject();
    EXPECT_EQ(serial.value("name").toString(), "serial.pattern");
    EXPECT_FALSE(serial.value("passed").toBool(true));
    EXPECT_TRUE(serial.value("reason").toString().contains("300 ms")) << noSerial.out;
    // Answering is turned back on so the following runs see a normal module.
    module->setUnanswered(protocol::code::kReadSerial, false);

    // With the Silence fault the module stops answering, and exit 3 tells this apart from a failed
    // step.
    module->injectFault(sim::Fault::Silence, 100);
    const VerbRun silent = check({plan, "--timeout", "300"});
    EXPECT_EQ(silent.exit, 3) << silent.err;
    module->clearFaults();

    // Exit 5 when the JUnit file cannot be written; the error names that path.
    const VerbRun unwritable = check({plan, "--junit", "/nonexistent/result.xml"});
    EXPECT_EQ(unwritable.exit, 5) << unwritable.err;
    EXPECT_NE(unwritable.err.find("/nonexistent/result.xml"), std::string::npos);
}

}  // namespace
}  // namespace qor::test
