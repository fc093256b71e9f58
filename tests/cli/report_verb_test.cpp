// `qorbms report`: a snapshot of the virtual module made into a PDF, read back with poppler's
// pdftotext, pdffonts and pdfinfo: the texts can be found in both languages (the Chinese
// ones as ideographs, never as radicals), every font is embedded, the pages are A4; what the
// folder lacks is said; the golden file's differences are marked; a parameter's caption
// stands once on its line; bad input and an unwritable output give their exit codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bms/calibration_files.h"
#include "cli/commands.h"
#include "cli/verb_table.h"
#include "common/language.h"
#include "sim/virtual_module.h"
#include "support/test_files.h"
#include "support/verb_run.h"

namespace qor::test {
namespace {

// `qorbms report ARGS...` in this process.
VerbRun Report(std::vector<std::string> args) {
    args.insert(args.begin(), "report");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    const int exit =
        cli::RunVerb(*cli::FindVerb("report"), int(argv.size()), argv.data(), std::cin, out, err);
    return {exit, out.str(), err.str()};
}

// A poppler tool's output for the file.
QString Poppler(const char* tool, const QString& pdf, QStringList options = {}) {
    QProcess p;
    options << pdf;
    if (QString(tool) == "pdftotext") options << QStringLiteral("-");
    p.start(QString::fromLatin1(tool), options);
    EXPECT_TRUE(p.waitForFinished(30000)) << tool;
    EXPECT_EQ(p.exitCode(), 0) << tool << " " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportVerbTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        sim::SimOptions options;
        options.baud = 115200;
        options.historyCount = 25;
        options.autoRecords = 10;
        module = new sim::VirtualModule(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        telemetry::ModuleTelemetry t = module->telemetry();
        t.Alarm = 1u << 2;  // cell over-voltage
        t.V[6] = 3450;
        module->setFixedTelemetry(t);
        snapshot = new QString(FreshQDir("report-snapshot") + "/ticket");
        const VerbRun r = RunVerbInProcess({"snapshot", "-o", snapshot->toStdString(), "--port",
                                            module->devicePath(), "--baud", "115200"});
        ASSERT_EQ(r.exit, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete module;
        delete snapshot;
        common::ApplyLanguage(common::Language::Chinese);
    }

    // A copy of the snapshot to spoil.
    QString copy() {
        const QString to = dir + "/copy";
        QDir().mkpath(to);
        for (const QString& name : QDir(*snapshot).entryList(QDir::Files))
            QFile::copy(*snapshot + "/" + name, to + "/" + name);
        return to;
    }

    static inline sim::VirtualModule* module = nullptr;
    static inline QString* snapshot = nullptr;
    QString dir = FreshQDir("report");
};

TEST_F(ReportVerbTest, theReportHoldsTheSnapshotAsSearchableTextInEitherLanguage) {
    const struct {
        const char* lang;
        std::vector<const char*> texts;
    } cases[] = {
        // The ideographs whose radical forms came out of the text with a CJK font that maps
        // both to one glyph ("⽋压" for "欠压"): headings, group captions and the footer.
        {"zh",
         {"电池模块服务报告", "QOR3U48100-0001", "2024.05.20", "Pack 过充告警极限值", "57600",
          "单体电芯过压", "历史告警记录（25 条）", "欠压", "高温", "项目", "生成", "自动保存记录",
          "第 1 页"}},
        {"en",
         {"Battery module service report", "QOR3U48100-0001", "2024.05.20",
          "Pack overcharge alarm limit", "57600", "Alarm history (25 records)", "Page 1 of"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const QString pdf = dir + "/report-" + c.lang + ".pdf";
        const VerbRun r =
            Report({snapshot->toStdString(), "-o", pdf.toStdString(), "--lang", c.lang});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.err, "") << "a complete snapshot warns of nothing";
        // Lines joined: a table cell may wrap.
        const QString text = Poppler("pdftotext", pdf).replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const char* t : c.texts) EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
        // Kangxi radicals and the CJK radicals supplement: never in what the report says.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("qorbms " QORBMS_VERSION))) << "the footer";

        const QString fonts = Poppler("pdffonts", pdf);
        const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
        for (const QString& row : rows) {
            // name type encoding emb sub uni object ID: emb is the fourth field from the end
            const QStringList f = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(f.size(), 7) << row.toStdString();
            EXPECT_EQ(f[f.size() - 5], "yes") << "not embedded: " << row.toStdString();
        }
        EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
        if (QString(c.lang) == "zh") {
            EXPECT_TRUE(fonts.contains("WenQuanYi")) << fonts.toStdString();
        }

        const QString info = Poppler("pdfinfo", pdf);
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                .match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        EXPECT_NEAR(size.captured(1).toDouble(), 595, 1);
        EXPECT_NEAR(size.captured(2).toDouble(), 842, 1);
    }
}

TEST_F(ReportVerbTest, whatTheFolderLacksIsSaidInThePdfAndOnStandardError) {
    const QString folder = copy();
    QFile::remove(folder + "/history.csv");
    WriteBytes(folder + "/auto-saved.csv", "not a record file\r\n");
    const QString pdf = dir + "/lacking.pdf";
    const VerbRun r = Report({folder.toStdString(), "-o", pdf.toStdString(), "--lang", "en"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_NE(r.err.find("Alarm history (missing)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Auto-saved records (broken)"), std::string::npos) << r.err;
    const QString text = Poppler("pdftotext", pdf).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(text.contains("the file history.csv is not in the snapshot folder"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("QOR3U48100-0001")) << "what is there is still reported";
}

TEST_F(ReportVerbTest, aGoldenFileMarksTheParametersThatDiffer) {
    bms::ParameterValues golden{};
    golden.fill(0);
    // The module's set, but for P5.
    const QString moduleSet = dir + "/module.bms";
    ASSERT_EQ(RunVerbInProcess({"read", "params", "-o", moduleSet.toStdString(), "--port",
                                module->devicePath(), "--baud", "115200"})
                  .exit,
              0);
    auto parsed = bms::ParseBmsFile(ReadBytes(moduleSet).toStdString());
    ASSERT_TRUE(parsed.has_value());
    golden = *parsed;
    golden[4] += 1234;
    const QString goldenFile = dir + "/golden.bms";
    WriteBytes(goldenFile, QByteArray::fromStdString(bms::EncodeBmsFile(golden)));
    const QString pdf = dir + "/golden.pdf";
    const VerbRun r = Report({snapshot->toStdString(), "-o", pdf.toStdString(), "--golden",
                              goldenFile.toStdString(), "--lang", "en"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const QString text = Poppler("pdftotext", pdf).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(text.contains("golden.bms: 1 differ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(golden[4])))
        << "the golden value beside the module's";
}

// A FIFO where snapshot.json should be (a customer's tar file can hold one) and a record file
// naming a file outside the folder: the report is made at once and says so.
TEST_F(ReportVerbTest, aFifoOrAFileOutsideTheFolderIsMarkedNotWaitedOn) {
    const QString folder = copy();
    QFile::remove(folder + "/snapshot.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/snapshot.json").constData(), 0600), 0);
    QFile::remove(folder + "/history.csv");
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(folder + "/history.csv").constData()), 0);
    const QString pdf = dir + "/hostile.pdf";
    const VerbRun r = Report({folder.toStdString(), "-o", pdf.toStdString(), "--lang", "en"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("(broken): cannot read snapshot.json: not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Alarm history (broken): history.csv is not a regular file inside the "
                         "snapshot folder"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(ReportVerbTest, badInputAndAnUnwritableOutputGiveTheirExitCodes) {
    WriteBytes(dir + "/bad.bms", "1\r\n2\r\nthree\r\n");
    QDir().mkpath(dir + "/a-folder.pdf");
    QDir().mkpath(dir + "/empty");
    const std::string pdf = (dir + "/out.pdf").toStdString();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exit;
    } cases[] = {
        {"no such folder", {(dir + "/nowhere").toStdString(), "-o", pdf}, 2},
        {"a folder without snapshot files", {(dir + "/empty").toStdString(), "-o", pdf}, 2},
        {"a golden file that is not one",
         {snapshot->toStdString(), "-o", pdf, "--golden", (dir + "/bad.bms").toStdString()},
         2},
        {"a golden file that is not there",
         {snapshot->toStdString(), "-o", pdf, "--golden", (dir + "/none.bms").toStdString()},
         2},
        {"a golden file without end",
         {snapshot->toStdString(), "-o", pdf, "--golden", "/dev/zero"},
         2},
        {"a golden file that cannot be read",
         {snapshot->toStdString(), "-o", pdf, "--golden", "/proc/self/mem"},
         2},
        {"no -o", {snapshot->toStdString()}, 2},
        {"a folder where the PDF should go",
         {snapshot->toStdString(), "-o", (dir + "/a-folder.pdf").toStdString()},
         5},
        {"a file in a folder that is not there",
         {snapshot->toStdString(), "-o", (dir + "/no/such/out.pdf").toStdString()},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VerbRun r = Report(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    }
}

}  // namespace
}  // namespace qor::test
