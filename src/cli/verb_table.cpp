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
    // decode, set-password and completion tell their texts in the run's language: the
    // translators need an application.
    {"decode", "[--json] HEX...", "every frame found in the bytes, decoded", &RunDecode,
     VerbNeeds::kApplication, &DescribeDecode},
    {"simulate", "[options]", "a virtual module on a new pseudo-terminal",
     [](int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
         return RunSimulate(argc, argv, out, err);
     },
     VerbNeeds::kNothing, &DescribeSimulate},
    {"set-password", "[--data-dir DIR]", "the password of the maintenance view", &RunSetPassword,
     VerbNeeds::kApplication, &DescribeSetPassword},
    {"ports", "[--json]", "the serial ports of this machine", &RunPorts, VerbNeeds::kModule,
     &DescribePorts},
    {"read", "WHAT [options]", "one thing from the module", &RunRead, VerbNeeds::kModule,
     &DescribeRead},
    {"watch", "[options]", "telemetry, one line per answer", &RunWatch, VerbNeeds::kModule,
     &DescribeWatch},
    {"write", "WHAT VALUE...", "one setting, read back where the module allows", &RunWrite,
     VerbNeeds::kModule, &DescribeWrite},
    {"diff", "params|kb FILE", "the module's parameters or calibration against a file", &RunDiff,
     VerbNeeds::kModule, &DescribeDiff},
    {"check", "PLAN.toml [--junit FILE.xml] [--json] [--set-clock]",
     "an end-of-line check of the module against a plan", &RunCheck, VerbNeeds::kModule,
     &DescribeCheck},
    {"history", "-o FILE.csv", "the alarm history or the auto-saved records", &RunHistory,
     VerbNeeds::kModule, &DescribeHistory},
    {"snapshot", "-o DIR", "all the module tells, for a service ticket", &RunSnapshot,
     VerbNeeds::kModule, &DescribeSnapshot},
    {"report", "SNAPSHOT_DIR -o FILE.pdf [--golden FILE.bms]",
     "the service report of a snapshot folder, as a PDF", &RunReport, VerbNeeds::kPainting,
     &DescribeReport},
    {"completion", "[-o FILE]", "a bash completion script", &RunCompletion, VerbNeeds::kApplication,
     &DescribeCompletion},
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
        help += "  " + h + std::string(width - h.size() + 2, ' ') + v.summary + "\n";
    }
    return help;
}

std::string ExitCodesHelp() {
    return "exit codes of the verbs:\n"
           "  0        done (watch also after SIGTERM, its normal stop)\n"
           "  1        the module refused or answered with an error\n"
           "  2        bad usage or input (nothing was sent)\n"
           "  3        no answer within the time-out\n"
           "  4        the port could not be opened, or went away\n"
           "  5        a local file or database could not be written (or a local resource could\n"
           "           not be used); an existing file stays as it was\n"
           "  128+N    interrupted by signal N (130 Ctrl+C, 143 SIGTERM); what was kept is told\n";
}

}  // namespace qor::cli
