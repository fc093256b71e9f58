// Every verb's texts for people in the language of the run: each verb run against the virtual
// module with --lang en and with the default (Chinese, no setting), what it prints and the
// people's texts it writes (the JUnit failures) checked for the other language's characters or
// known English words (JSON by its values: its keys are the same in both), and one caption per
// line where a value has two forms.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "bms/calibration_files.h"
#include "common/language.h"
#include "sim/virtual_module.h"
#include "support/test_files.h"
#include "support/verb_run.h"

namespace qor::test {
namespace {

// A plan whose steps fail in every way a reason can be worded, and name allowed status bits.
const char* const kPlan = R"(title = "EOL"
samples = 2
[limits]
cell_mv = [2800, 3200]
[status]
protections = ["charge_overtemperature"]
[params]
golden = "golden.bms"
[clock]
max_drift_s = 0
)";

// English words that a Chinese run printed before its texts followed the language.
const char* const kEnglishWords[] = {
    "expected",     "measured", "equal",    "none",        "only ",         "(sample",
    "driftSeconds", "module ",  ", file ",  "is required", "Usage",         "OPTIONS",
    "Run with",     "not in ",  "must be ", "cannot",      "serial device",
};

// The texts of a JSON document without its keys, which never change with the language.
QString JsonValues(const QJsonValue& v) {
    if (v.isString()) return v.toString() + u'\n';
    QString text;
    if (v.isArray())
        for (const QJsonValue& e : v.toArray()) text += JsonValues(e);
    if (v.isObject())
        for (const QJsonValue& e : v.toObject()) text += JsonValues(e);
    return text;
}

bool HasChinese(const QString& text) {
    // CJK punctuation, ideographs and full-width forms ("【", "：").
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(chinese);
}

class TextsForPeopleTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::SimOptions options;
        options.baud = 115200;
        module = new sim::VirtualModule(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        telemetry::ModuleTelemetry t = module->telemetry();
        t.V.fill(3300);
        t.Protection = 1u << 7;        // discharge over-current: not allowed by the plan
        module->setFixedTelemetry(t);  // the module's last exit: reason 2
    }
    static void TearDownTestSuite() {
        delete module;
        common::ApplyLanguage(common::Language::Chinese);
    }

    static inline sim::VirtualModule* module = nullptr;
    QString dir = FreshQDir("texts");
};

TEST_F(TextsForPeopleTest, everyVerbSpeaksTheLanguageOfTheRun) {
    bms::ParameterValues golden = module->stateSnapshot().parameters;
    golden[4] += 100;
    WriteBytes(dir + "/golden.bms", QByteArray::fromStdString(bms::EncodeBmsFile(golden)));
    WriteBytes(dir + "/plan.toml", kPlan);
    WriteBytes(dir + "/bad.ini", "[Watch]\r\nbaud=fast\r\n");
    const std::string d = dir.toStdString();
    const std::string junit = d + "/result.xml";

    const struct {
        const char* name;
        std::vector<std::string> args;
        bool link;  // --port, --baud and --data-dir of the virtual module
        // Texts that must each stand on one line only, Chinese then English.
        std::vector<std::pair<const char*, const char*>> once;
    } cases[] = {
        {"read clock", {"read", "clock"}, true, {{"时钟偏差", "Clock drift"}}},
        {"read exit-history",
         {"read", "exit-history"},
         true,
         {{"上次退出原因", "Last exit reason"}}},
        {"read params", {"read", "params"}, true, {}},
        {"read telemetry", {"read", "telemetry"}, true, {}},
        {"diff params", {"diff", "params", d + "/golden.bms"}, true, {}},
        {"check table and JUnit", {"check", d + "/plan.toml", "--junit", junit}, true, {}},
        {"check --json", {"check", d + "/plan.toml", "--json"}, true, {}},
        {"watch settings error", {"watch", "--settings", d + "/bad.ini"}, false, {}},
        {"read --help", {"read", "--help"}, false, {}},
        {"check --help", {"check", "--help"}, false, {}},
        {"simulate --help", {"simulate", "--help"}, false, {}},
        {"a missing argument", {"read"}, false, {}},
        {"an unknown option", {"read", "clock", "--frobnicate"}, false, {}},
        {"a value out of range", {"read", "clock", "--baud", "0"}, false, {}},
        {"a value not among the choices", {"read", "calendar"}, false, {}},
    };
    for (const bool english : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? " --lang en" : " (Chinese)"));
            QFile::remove(QString::fromStdString(junit));
            std::vector<std::string> args = c.args;
            if (c.link)
                for (const std::string& a :
                     {std::string("--port"), module->devicePath(), std::string("--baud"),
                      std::string("115200"), std::string("--data-dir"), d})
                    args.push_back(a);
            if (english) args.insert(args.end(), {"--lang", "en"});
            const VerbRun r = RunVerbInProcess(args);
            const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out));
            QString text =
                QString::fromStdString(r.err) +
                (json.isObject() ? JsonValues(json.object()) : QString::fromStdString(r.out));
            ASSERT_FALSE(text.trimmed().isEmpty());
            if (QFile::exists(QString::fromStdString(junit)))
                text += QString::fromUtf8(ReadBytes(QString::fromStdString(junit)));
            if (english) {
                EXPECT_FALSE(HasChinese(text)) << text.toStdString();
            } else {
                EXPECT_TRUE(HasChinese(text)) << text.toStdString();
                for (const char* word : kEnglishWords)
                    EXPECT_FALSE(text.contains(QLatin1String(word))) << word << "\n"
                                                                     << text.toStdString();
            }
            for (const auto& [zh, en] : c.once) {
                const QString caption = QString::fromUtf8(english ? en : zh);
                EXPECT_EQ(text.split(u'\n').filter(caption).size(), 1) << text.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace qor::test
