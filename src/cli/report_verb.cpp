// `qorbms report SNAPSHOT_DIR -o report.pdf`: the service report of a snapshot folder, made
// offline without a module.
#include <CLI/CLI.hpp>
#include <QByteArray>
#include <QFileInfo>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "bms/calibration_files.h"
#include "cli/commands.h"
#include "cli/message.h"
#include "cli/module_link.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/whole_file.h"
#include "service/report_pdf.h"
#include "service/snapshot_report.h"

namespace qor::cli {
namespace {

struct ReportArgs {
    std::string dir;
    std::string output;
    std::string golden;
    std::string lang;
};

void ConfigureReport(CLI::App& app, ReportArgs& a) {
    app.description(
        "Makes the service report of a snapshot folder (qorbms snapshot -o DIR) as a PDF, "
        "without a module and without a display: the module's identity, its state with the "
        "cell voltages, its set-up (parameters, calibration, delays) and its histories as time "
        "lines and trends. What the folder lacks is said in its place and on standard error.");
    app.add_option(
           "snapshot", a.dir,
           "the snapshot folder; only regular files inside it are read (snapshot.json "
           "up to " +
               common::SizeLimitText(service::kSnapshotJsonLimit) + ", each record file up to " +
               common::SizeLimitText(service::kSnapshotRecordFileLimit) + ", trace.txt up to " +
               common::SizeLimitText(service::kSnapshotTraceLimit) + ")")
        ->required();
    app.add_option("-o,--output", a.output, "the PDF file; - for standard output")->required();
    app.add_option("--golden", a.golden,
                   "a .bms file of the parameters the module should have (at most " +
                       common::SizeLimitText(bms::kCalibrationFileLimit) +
                       "): each one that differs is marked");
    AddLangOption(app, a.lang);
}

int Usage(std::ostream& err, const Message& text) {
    err << "qorbms report: " << text.shown() << "\n";
    return kExitUsage;
}

}  // namespace

void DescribeReport(CLI::App& app) {
    static ReportArgs values;
    ConfigureReport(app, values);
}

int RunReport(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "report"};
    ReportArgs a;
    ConfigureReport(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.lang);

    service::ReportOptions options;
    options.toolVersion = QStringLiteral(QORBMS_VERSION);
    if (!a.golden.empty()) {
        const common::FileRead read =
            common::ReadFileBounded(QString::fromStdString(a.golden), bms::kCalibrationFileLimit);
        if (!read)
            return Usage(err, Message(QOR_TEXT("cli", "无法读取 %1：%2"), {a.golden, read.error}));
        const std::optional<QByteArray>& bytes = read.bytes;
        options.golden = bms::ParseBmsFile(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        if (!options.golden)
            return Usage(err, Message(QOR_TEXT("cli", "%1 不是参数文件（48 个整数）"), {a.golden}));
        options.goldenName = QFileInfo(QString::fromStdString(a.golden)).fileName();
    }

    const std::optional<service::SnapshotReport> report =
        service::ReadSnapshotFolder(QString::fromStdString(a.dir));
    if (!report)
        return Usage(err,
                     Message(QOR_TEXT("cli",
                                      "%1 不是快照文件夹（其中没有 snapshot.json、history.csv、"
                                      "auto-saved.csv 或 trace.txt）"),
                             {a.dir}));
    for (const service::ReportItem* item : report->problems())
        err << "qorbms report: " << service::ProblemLine(*item).toStdString() << "\n";

    const QByteArray pdf = service::RenderReportPdf(*report, options);
    // "-" is standard output; a device or FIFO is written into, a regular file replaced.
    const common::FileWriteResult written =
        common::ReplaceFileContents(QString::fromStdString(a.output), pdf);
    if (!written.ok) {
        err << "qorbms report: " << Say(QOR_TEXT("cli", "无法写入 %1：%2"), a.output, written.error)
            << "\n";
        return kExitLocalWrite;
    }
    if (a.output != "-") out << a.output << "\n";
    return kExitOk;
}

}  // namespace qor::cli
