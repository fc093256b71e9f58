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

// The parsed arguments, as strings: an empty `golden` means no golden file was given, and `output`
// "-" means standard output.
struct ReportArgs {
    std::string dir;
    std::string output;
    std::string golden;
    std::string lang;
};

// Binds the options to the fields of `a`. DescribeReport and RunReport both call it, so the help
// text and the real parse share one definition.
void ConfigureReport(CLI::App& app, ReportArgs& a) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "把快照文件夹（qorbms snapshot -o DIR）做成 PDF "
        "服务报告，无需模块和显示器：模块的身份、含单体电压的状态、设置（参数、校准、延时）以及历史"
        "的时间线和趋势。文件夹所缺的内容在其位置和标准错误输出中说明。"));
    // The snapshot folder is a required positional argument. The size limits shown in its help
    // come from the same constants the folder reader uses.
    app.add_option("snapshot", a.dir,
                   Say(QOR_TEXT("cli",
                                "快照文件夹；只读取其中的普通文件（snapshot.json 最大 %1，每个记录"
                                "文件最大 %2，trace.txt 最大 %3）"),
                       common::SizeLimitText(service::kSnapshotJsonLimit),
                       common::SizeLimitText(service::kSnapshotRecordFileLimit),
                       common::SizeLimitText(service::kSnapshotTraceLimit)))
        ->required();
    app.add_option("-o,--output", a.output, QOR_TRANSLATE_NOOP("cli", "PDF 文件；- 为标准输出"))
        ->required();
    app.add_option(
        "--golden", a.golden,
        Say(QOR_TEXT("cli", "模块应有参数的 .bms 文件（最大 %1）：每个不同的参数都会标出"),
            common::SizeLimitText(bms::kCalibrationFileLimit)));
    AddLangOption(app, a.lang);
}

// Writes the message to standard error under the verb's prefix and returns kExitUsage. This covers
// a golden file that cannot be read or parsed, and a path that is not a snapshot folder.
int Usage(std::ostream& err, const Message& text) {
    err << "qorbms report: " << text.shown() << "\n";
    return kExitUsage;
}

}  // namespace

// CLI11 keeps references to the bound variables, so they are static and outlive this call. They
// are only bound for the help text; nothing reads them.
void DescribeReport(CLI::App& app) {
    static ReportArgs values;
    ConfigureReport(app, values);
}

int RunReport(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "report"};
    ReportArgs a;
    ConfigureReport(app, a);
    // A status means parsing ended the verb (help or a bad argument), and it is returned as is.
    // Only after a successful parse does UseLanguage apply `--lang` to the messages that follow.
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.lang);

    service::ReportOptions options;
    options.toolVersion = QStringLiteral(QORBMS_VERSION);
    // The golden file is read with the calibration-file size limit. Both an unreadable file and
    // one ParseBmsFile rejects stop the verb before the snapshot folder is read.
    if (!a.golden.empty()) {
        const common::FileRead read =
            common::ReadFileBounded(QString::fromStdString(a.golden), bms::kCalibrationFileLimit);
        if (!read)
            return Usage(err, Message(QOR_TEXT("cli", "无法读取 %1：%2"), {a.golden, read.error}));
        const std::optional<QByteArray>& bytes = read.bytes;
        // ParseBmsFile takes a view of the bytes just read; an empty result means they are not a
        // parameter file.
        options.golden = bms::ParseBmsFile(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        if (!options.golden)
            return Usage(err, Message(QOR_TEXT("cli", "%1 不是参数文件（48 个整数）"), {a.golden}));
        // Only the file name, without its folder, is stored in the options.
        options.goldenName = QFileInfo(QString::fromStdString(a.golden)).fileName();
    }

    // An empty result means the folder has none of the files named in the message below.
    const std::optional<service::SnapshotReport> report =
        service::ReadSnapshotFolder(QString::fromStdString(a.dir));
    if (!report)
        return Usage(err,
                     Message(QOR_TEXT("cli",
                                      "%1 不是快照文件夹（其中没有 snapshot.json、history.csv、"
                                      "auto-saved.csv 或 trace.txt）"),
                             {a.dir}));
    // Problems in the folder are reported line by line but do not stop the report; they are also
    // described in the PDF where the missing content would be.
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
    // The written path is echoed only for a real file, so nothing follows the PDF bytes when they
    // go to standard output.
    if (a.output != "-") out << a.output << "\n";
    return kExitOk;
}

}  // namespace qor::cli
