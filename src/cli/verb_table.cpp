#include "cli/verb_table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/module_link.h"
#include "common/data_paths.h"
#include "common/language.h"
#include "common/tr.h"

namespace qor::cli {
namespace {

// The run's language from the arguments before they are parsed, so the parser's help and
// errors are told in it: --lang, else [UI] lang of ParaSeting.ini in the --data-dir folder or
// the usual data folder. A --lang without a known code is left to the parser to refuse.
void LanguageBeforeParsing(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<common::Language> argument = common::LanguageFromArguments(arguments);
    const std::optional<QString> dataDir = common::DataDirFromArguments(arguments);
    const QString ini = dataDir && !dataDir->isEmpty()
                            ? QDir(*dataDir).filePath(QStringLiteral("ParaSeting.ini"))
                            : common::ParaSetingIniPath();
    common::ApplyLanguage(common::StartupLanguage(argument, ini));
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

constexpr Verb kVerbs[] = {
    // decode, simulate, set-password and completion tell their texts in the run's language:
    // the translators need an application.
    {"decode", "[--json] HEX...", QOR_TRANSLATE_NOOP("cli", "在字节中找到的每一帧，已解码"),
     &RunDecode, VerbNeeds::kApplication, &DescribeDecode},
    {"simulate", "[options]", QOR_TRANSLATE_NOOP("cli", "新伪终端上的虚拟模块"),
     [](int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
         return RunSimulate(argc, argv, out, err);
     },
     VerbNeeds::kApplication, &DescribeSimulate},
    {"set-password", "[--data-dir DIR]", QOR_TRANSLATE_NOOP("cli", "维护视图的密码"),
     &RunSetPassword, VerbNeeds::kApplication, &DescribeSetPassword},
    {"ports", "[--json]", QOR_TRANSLATE_NOOP("cli", "本机的串口"), &RunPorts, VerbNeeds::kModule,
     &DescribePorts},
    {"read", "WHAT [options]", QOR_TRANSLATE_NOOP("cli", "从模块读取一项"), &RunRead,
     VerbNeeds::kModule, &DescribeRead},
    {"watch", "[options]", QOR_TRANSLATE_NOOP("cli", "遥测，每个应答一行"), &RunWatch,
     VerbNeeds::kModule, &DescribeWatch},
    {"write", "WHAT VALUE...", QOR_TRANSLATE_NOOP("cli", "写入一项设置，模块允许时读回"), &RunWrite,
     VerbNeeds::kModule, &DescribeWrite},
    {"diff", "params|kb FILE", QOR_TRANSLATE_NOOP("cli", "模块的参数或校准值与文件比较"), &RunDiff,
     VerbNeeds::kModule, &DescribeDiff},
    {"check", "PLAN.toml [--junit FILE.xml] [--json] [--set-clock]",
     QOR_TRANSLATE_NOOP("cli", "按计划对模块做下线检查"), &RunCheck, VerbNeeds::kModule,
     &DescribeCheck},
    {"history", "-o FILE.csv", QOR_TRANSLATE_NOOP("cli", "历史告警记录或自动保存记录"), &RunHistory,
     VerbNeeds::kModule, &DescribeHistory},
    {"snapshot", "-o DIR", QOR_TRANSLATE_NOOP("cli", "模块能告知的一切，供服务工单使用"),
     &RunSnapshot, VerbNeeds::kModule, &DescribeSnapshot},
    {"report", "SNAPSHOT_DIR -o FILE.pdf [--golden FILE.bms]",
     QOR_TRANSLATE_NOOP("cli", "快照文件夹的服务报告（PDF）"), &RunReport, VerbNeeds::kPainting,
     &DescribeReport},
    {"completion", "[-o FILE]", QOR_TRANSLATE_NOOP("cli", "bash 补全脚本"), &RunCompletion,
     VerbNeeds::kApplication, &DescribeCompletion},
};

}  // namespace

std::span<const Verb> Verbs() {
    return kVerbs;
}

const Verb* FindVerb(std::string_view name) {
    for (const Verb& verb : kVerbs)
        if (name == verb.name) return &verb;
    return nullptr;
}

int RunVerb(const Verb& verb, int argc, char** argv, std::istream& in, std::ostream& out,
            std::ostream& err) {
    int qtArgc = 1;
    char name[] = "qorbms";
    char* qtArgv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> owned;
    if (verb.needs == VerbNeeds::kPainting && !QCoreApplication::instance()) {
        // Made on the service desk's machine without a display as well.
        if (!HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's own notes while it starts (no XDG_RUNTIME_DIR on a desk reached by ssh) would
        // mix with the verb's one line per problem on standard error.
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
        owned = std::make_unique<QApplication>(qtArgc, qtArgv);
    } else if (verb.needs != VerbNeeds::kNothing && !QCoreApplication::instance()) {
        owned = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    // The serial layer's open/close notes are for the window's log, not for a script's output.
    if (verb.talksToModule())
        QLoggingCategory::setFilterRules(QStringLiteral("qor.*.info=false\nqor.*.warning=false"));
    // The translators need an application: a verb without one speaks English only.
    if (QCoreApplication::instance()) LanguageBeforeParsing(argc, argv);
    return verb.run(argc, argv, in, out, err);
}

int RunModuleVerb(int argc, char** argv, std::ostream& out, std::ostream& err) {
    const Verb* verb = FindVerb(argv[0]);
    if (!verb || !verb->talksToModule()) {
        err << "qorbms: unknown verb " << argv[0] << "\n";
        return kExitUsage;
    }
    return RunVerb(*verb, argc, argv, std::cin, out, err);
}

std::string VerbsHelp() {
    const auto head = [](const Verb& v) { return std::string(v.name) + " " + v.arguments; };
    std::size_t width = 0;
    for (const Verb& v : kVerbs) width = std::max(width, head(v).size());
    std::string help;
    for (const Verb& v : kVerbs) {
        const std::string h = head(v);
        help += "  " + h + std::string(width - h.size() + 2, ' ') +
                common::TrUtf8("cli", v.summary) + "\n";
    }
    return help;
}

std::string ExitCodesHelp() {
    return common::Tr(
               QOR_TEXT(
                   "cli",
                   "命令的退出码：\n"
                   "  0        完成（watch 收到 SIGTERM 也是，这是它的正常停止）\n"
                   "  1        模块拒绝或应答出错；snapshot：有项目被拒绝或未应答（逐个在标准\n"
                   "           错误输出中说明，文件夹仍会写出；只缺额定容量时退出码为 0：\n"
                   "           标准 3U 模块没有额定容量）\n"
                   "  2        用法或输入错误（未发送任何请求）\n"
                   "  3        在等待时间内没有应答\n"
                   "  4        无法打开端口，或端口已断开\n"
                   "  5        无法写入本地文件或数据库（或无法使用本地资源）；\n"
                   "           已有的文件保持原样\n"
                   "  128+N    被信号 N 中断（130 Ctrl+C，143 SIGTERM）；会说明保留了什么\n"))
        .toStdString();
}

}  // namespace qor::cli
