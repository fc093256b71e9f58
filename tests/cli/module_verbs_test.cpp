// The verbs that talk to a module, run in-process against the virtual module on a
// pseudo-terminal: what they print, the files they write and the exit codes scripts rely on.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bms/calibration_files.h"
#include "cli/commands.h"
#include "sim/virtual_module.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

struct VerbRun {
    int exit = -1;
    std::string out;
    std::string err;
};

class ModuleVerbsTest : public testing::Test {
  protected:
    void SetUp() override { startModule({}); }

    void startModule(sim::SimOptions options) {
        module.reset();
        options.baud = 115200;
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
    }

    // qorbms VERB ARGS... --port <module> --baud 115200 --data-dir <fresh>
    VerbRun run(std::vector<std::string> args, bool withPort = true) {
        if (withPort) {
            for (const char* a : {"--port", "", "--baud", "115200", "--data-dir", ""})
                args.emplace_back(a);
            args[args.size() - 5] = module->devicePath();
            args.back() = dataDir.toStdString();
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        std::ostringstream out;
        std::ostringstream err;
        const int exit = cli::RunModuleVerb(static_cast<int>(argv.size()), argv.data(), out, err);
        return {exit, out.str(), err.str()};
    }

    static QJsonObject Json(const std::string& line) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    }

    QString dataDir = FreshQDir("verbs");
    std::unique_ptr<sim::VirtualModule> module;
};

TEST_F(ModuleVerbsTest, readPrintsTheAnswersFieldsAsOneJsonObject) {
    telemetry::ModuleTelemetry t = module->telemetry();
    t.PACK = 52640;
    t.I = -30000;
    t.V[15] = 3456;
    t.T[7] = -5;
    module->setFixedTelemetry(t);
    bms::ParameterValues parameters{};
    parameters[0] = 56000;
    parameters[29] = -80000;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const VerbRun r = run({"read", c.what, "--json"});
        ASSERT_EQ(r.exit, 0) << r.err;
        const QJsonObject json = Json(r.out);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(json.value(QLatin1String(key)).toInteger(-1), value) << key;
    }
    const VerbRun human = run({"read", "telemetry"});
    EXPECT_NE(human.out.find("PACK: 52640\n"), std::string::npos) << human.out;
}

TEST_F(ModuleVerbsTest, readWritesTheWindowsFileFormats) {
    bms::ParameterValues parameters{};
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
    EXPECT_EQ(ReadBytes(bms), QByteArray::fromStdString(bms::EncodeBmsFile(parameters)));

    // After a read the window saves the read values, temperature K 1 from its box and 10000
    // for temperature K 2..4.
    const QString kb = dataDir + "/module.kb";
    ASSERT_EQ(run({"read", "kb", "-o", kb.toStdString()}).exit, 0);
    QByteArray expected;
    for (int i = 0; i < 16; ++i) expected += "10000\t";
    expected += "-25536\t10000\t0\t10000\t-5\t10000\t0\t10000\t0\t9000\t10000\t10000\t10000\t\r\n";
    EXPECT_EQ(ReadBytes(kb), expected);

    const VerbRun wrong = run({"read", "telemetry", "-o", kb.toStdString()});
    EXPECT_EQ(wrong.exit, 2) << "-o is only for params and kb";
}

TEST_F(ModuleVerbsTest, exitCodesTellWhatWentWrong) {
    EXPECT_EQ(run({"read", "nothing"}).exit, 2);
    EXPECT_EQ(run({"read"}).exit, 2);
    EXPECT_EQ(run({"read", "telemetry", "--address", "64"}).exit, 2);
    EXPECT_EQ(run({"read", "--help"}, false).exit, 0);

    const VerbRun missing = run({"read", "telemetry", "--port", "/dev/no-such-port"}, false);
    EXPECT_EQ(missing.exit, 4);
    EXPECT_NE(missing.err.find("/dev/no-such-port"), std::string::npos) << missing.err;

    module->injectFault(sim::Fault::Status, 2);  // the login is refused
    const VerbRun refused = run({"read", "telemetry"});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_FALSE(refused.err.empty());

    module->clearFaults();
    module->injectFault(sim::Fault::Silence, 1);
    const VerbRun silent = run({"read", "telemetry", "--timeout", "300"});
    EXPECT_EQ(silent.exit, 3);
    EXPECT_NE(silent.err.find("300 ms"), std::string::npos) << silent.err;
    EXPECT_NE(silent.err.find(module->devicePath()), std::string::npos) << silent.err;
}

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
    EXPECT_EQ(run({"read", "telemetry", "--timeout", "300"}).exit, 3) << "nobody at address 0";
}

TEST_F(ModuleVerbsTest, watchPrintsALinePerAnswerAndRecordsAsTheWindowDoes) {
    const VerbRun json = run({"watch", "--count", "3", "--every", "0.05"});
    ASSERT_EQ(json.exit, 0) << json.err;
    std::istringstream lines(json.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_TRUE(Json(line).contains("SOC")) << line;
        EXPECT_TRUE(Json(line).contains("time")) << line;
    }
    EXPECT_EQ(count, 3);

    const VerbRun csv = run({"watch", "--count", "2", "--every", "0.05", "--csv", "--record"});
    ASSERT_EQ(csv.exit, 0) << csv.err;
    const QByteArray file = ReadBytes(dataDir + "/DataAccess/NoModule.csv");
    EXPECT_EQ(file.count("\r\n"), 3) << "the header and two records";
    EXPECT_TRUE(QByteArray::fromStdString(csv.out).startsWith(file.left(file.indexOf("\r\n"))))
        << "the printed rows carry the file's header";
    EXPECT_TRUE(QFile::exists(dataDir + "/DataAccess/Data.db"));
}

}  // namespace
}  // namespace qor::test
