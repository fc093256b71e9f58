// `qorbms diff params FILE.bms` / `qorbms diff kb FILE.kb`: the module's values against a file
// of the window, each value that differs with its caption and both values in the window's
// units. Exit 0 when all are equal, 1 when some differ, 2 for usage or a file that is not one,
// 3 when the module does not answer or refuses, 4 for the port.
#include <CLI/CLI.hpp>
#include <QByteArray>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/value_diff.h"
#include "cli/commands.h"
#include "cli/message.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/ordered_json.h"
#include "common/value_description.h"
#include "common/whole_file.h"

namespace qor::cli {
namespace {

// The exit statuses of diff: a difference is 1, so the module's refusal joins its silence.
constexpr int kExitEqual = 0;
constexpr int kExitDifferent = 1;

int NoAnswer(int exit) {
    return exit == kExitRefused ? kExitNoAnswer : exit;
}

int Usage(std::ostream& err, const Message& text) {
    err << "qorbms diff: " << text.shown() << "\n";
    return kExitUsage;
}

// "58400 mV": the shown value and the unit as the window writes it.
QString ValueText(const bms::ValueDifference& d, const protocol::Shown& value) {
    QString text = common::ShownText(value);
    if (!d.unit.empty()) text += u' ' + common::UnitText(d.context, d.unit);
    return text;
}

// The caption in the run's language, with the grid column or row it stands in.
QString CaptionOf(const bms::ValueDifference& d) {
    QString caption = common::CaptionText(d.context, d.caption);
    if (!d.within.empty())
        caption += QStringLiteral(" (") + common::CaptionText(d.context, d.within) + u')';
    return caption;
}

// One line per difference and a count, or one JSON object
// {"equal": false, "differences": {"P5": {"module": 58400, "file": 58000}, ...}}.
int Report(const std::vector<bms::ValueDifference>& differences, bool json, const Message& scope,
           std::ostream& out) {
    if (json) {
        common::OrderedJson each;
        for (const bms::ValueDifference& d : differences) {
            each.insert(QString::fromUtf8(d.key.data(), static_cast<qsizetype>(d.key.size())),
                        common::OrderedJson()
                            .insert(QStringLiteral("module"), common::JsonOf(d.module))
                            .insert(QStringLiteral("file"), common::JsonOf(d.file)));
        }
        common::OrderedJson o;
        o.insert(QStringLiteral("equal"), differences.empty());
        o.insert(QStringLiteral("differences"), each);
        out << o.compact().toStdString() << "\n";
    } else {
        for (const bms::ValueDifference& d : differences)
            out << Say(QOR_TEXT("cli", "%1：模块 %2，文件 %3"), CaptionOf(d),
                       ValueText(d, d.module), ValueText(d, d.file))
                << "\n";
        out << Say(QOR_TEXT("cli", "%1 项与文件不同"), differences.size());
        if (!scope.empty()) out << " " << scope.shown();
        out << "\n";
    }
    return differences.empty() ? kExitEqual : kExitDifferent;
}

std::string_view TextOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

int DiffParams(ModuleLink& link, const bms::ParameterValues& file, bool json, std::ostream& out,
               std::ostream& err) {
    const Reading<bms::ParameterValues> read = link.read(bms::kParametersAnswer);
    if (!read.outcome.ok()) return NoAnswer(Fail(err, read.outcome));
    if (!read.decoded.complete()) {
        err << "qorbms diff: " << Say(QOR_TEXT("cli", "应答中没有 48 个参数")) << "\n";
        return kExitNoAnswer;
    }
    return Report(bms::DiffParameters(read.value(), file), json, Message(), out);
}

int DiffKb(ModuleLink& link, const std::string& path, const QByteArray& bytes, bool json,
           std::ostream& out, std::ostream& err) {
    const Reading<bms::KbReading> read = link.read(bms::kKbAnswer);
    if (!read.outcome.ok()) return NoAnswer(Fail(err, read.outcome));
    if (!read.decoded.complete()) {
        err << "qorbms diff: " << Say(QOR_TEXT("cli", "应答中没有校准块")) << "\n";
        return kExitNoAnswer;
    }
    // The module's answer tells the layout the file must have, as for `write kb`.
    const bms::KbForm form = read.value().form;
    const std::optional<bms::KbBlock> file = bms::ParseKbFile(TextOf(bytes), form);
    if (!file)
        return Usage(err,
                     form == bms::KbForm::Long
                         ? Message(QOR_TEXT("cli", "%1 不是长格式校准文件（模块的格式）"), {path})
                         : Message(QOR_TEXT("cli", "%1 不是短格式校准文件（模块的格式）"), {path}));
    return Report(bms::DiffKbFileValues(read.value().block, *file, form), json,
                  Message(QOR_TEXT("cli", "（只比较 .kb 文件所含的值：温度 K 只有 1..4）")), out);
}

struct DiffArgs {
    LinkOptions link;
    std::string what;
    std::string file;
};

void ConfigureDiff(CLI::App& app, DiffArgs& a) {
    app.description(QOR_TRANSLATE_NOOP(
        "cli",
        "把模块的数值与窗口保存的文件比较：每个不同的数值连同其标题、模块的值和文件的值。退出码 0 "
        "相同，1 不同，2 用法错误或文件格式不对，3 无应答或被拒绝，4 端口。"));
    app.add_option(
           "what", a.what,
           QOR_TRANSLATE_NOOP("cli",
                              "比较什么：\n"
                              "  params：48 个参数与 .bms 文件\n"
                              "  kb：.kb 文件所含的值（模块格式的 K 和 B 以及温度 K 1..4；\n"
                              "      温度 K 5..8 不在文件中）"))
        ->required()
        ->check(CLI::IsMember({"params", "kb"}));
    app.add_option("file", a.file,
                   Say(QOR_TEXT("cli", "FILE.bms 或 FILE.kb（窗口的格式），最大 %1"),
                       common::SizeLimitText(bms::kCalibrationFileLimit)))
        ->required();
    AddLinkOptions(app, a.link);
}

}  // namespace

void DescribeDiff(CLI::App& app) {
    static DiffArgs values;
    ConfigureDiff(app, values);
}

int RunDiff(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "diff"};
    DiffArgs a;
    ConfigureDiff(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.link.lang, a.link.dataDir);
    const common::FileRead read =
        common::ReadFileBounded(QString::fromStdString(a.file), bms::kCalibrationFileLimit);
    if (!read) return Usage(err, Message(QOR_TEXT("cli", "无法读取 %1：%2"), {a.file, read.error}));
    const std::optional<QByteArray>& bytes = read.bytes;
    // A .bms file has one layout: it is checked before the module is asked.
    std::optional<bms::ParameterValues> parameters;
    if (a.what == "params") {
        parameters = bms::ParseBmsFile(TextOf(*bytes));
        if (!parameters)
            return Usage(err, Message(QOR_TEXT("cli", "%1 不是参数文件（48 个整数）"), {a.file}));
    }

    ModuleLink link(ResolveLink(a.link));
    if (const auto status = Connect(link, err)) return NoAnswer(*status);
    if (parameters) return DiffParams(link, *parameters, a.link.json, out, err);
    return DiffKb(link, a.file, *bytes, a.link.json, out, err);
}

}  // namespace qor::cli
