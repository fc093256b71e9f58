/*
 * Makes CLI11 parsing speak the run's language. A formatter subclass swaps the help's headings for
 * translated labels and passes each option's and the app's description through the translator.
 * Parse errors are matched against a table of CLI11 message patterns and told again with
 * translated texts. ParseVerb installs that formatter and the help flag, parses, and turns the
 * outcome into nullopt to go on, 0 after help or 2 after an error.
 */
#include "cli/verb_parser.h"

#include <QRegularExpression>
#include <ostream>

#include "cli/message.h"
#include "common/tr.h"

namespace qor::cli {
namespace {

// CLI11's help with our headings and every description through the translator.
class TranslatedFormatter : public CLI::Formatter {
  public:
    // The keys are CLI11's own heading words, and each is mapped to its translated text once,
    // here, so the headings follow the language in effect when UseTranslatedHelp makes the
    // formatter; both spellings of the options heading get the same text.
    TranslatedFormatter() {
        label("Usage", Text(QOR_TEXT("cli", "用法")));
        label("OPTIONS", Text(QOR_TEXT("cli", "选项")));
        label("Options", Text(QOR_TEXT("cli", "选项")));
        label("Positionals", Text(QOR_TEXT("cli", "参数")));
        label("REQUIRED", Text(QOR_TEXT("cli", "必需")));
    }

    // Descriptions registered with QOR_TRANSLATE_NOOP hold the Chinese source text; the
    // translation is looked up only here, when the help is written.
    std::string make_option_desc(const CLI::Option* option) const override {
        return common::TrUtf8("cli", option->get_description());
    }
    std::string make_description(const CLI::App* app) const override {
        const std::string description = app->get_description();
        // An empty description gives nothing, so no blank line is printed; otherwise one newline
        // follows the translated text.
        if (description.empty()) return {};
        return common::TrUtf8("cli", description) + "\n";
    }
    // Our own group name in the current language, whatever the label of CLI11's default.
    std::string make_group(std::string group, bool positional,
                           std::vector<const CLI::Option*> options) const override {
        // get_label maps a group name that is one of the constructor's keys to its translated
        // label before CLI11 lays the group out.
        return CLI::Formatter::make_group(get_label(group), positional, std::move(options));
    }

  private:
    static std::string Text(TrText text) { return common::Tr(text).toStdString(); }
};

// The forms of CLI11's parse errors (CLI/Error.hpp, CLI/Validators.hpp), each with our text
// for it; the captures fill its %1, %2, ...
struct ErrorForm {
    const char* pattern;
    TrText text;
};

// Each pattern is anchored at both ends and the first match in table order wins; for example
// "--output is required" fits the second form, and its capture "--output" fills %1.
const ErrorForm kErrorForms[] = {
    {R"(^The following arguments? (?:was|were) not expected: (.*)$)",
     QOR_TEXT("cli", "未知的选项或参数：%1")},
    {R"(^(.+) is required$)", QOR_TEXT("cli", "缺少 %1")},
    {R"(^(\S+): Value (.*) not in range (\S+) to (\S+)$)",
     QOR_TEXT("cli", "%1：%2 不在 %3 到 %4 之间")},
    {R"(^(\S+): (.*) not in \{(.*)\}$)", QOR_TEXT("cli", "%1：%2 不是 %3 之一")},
    {R"(^Could not convert: (\S+) = (.*)$)", QOR_TEXT("cli", "%1：%2 不是此选项能取的值")},
    {R"(^The value (.*) is not an allowed value for (\S+)$)",
     QOR_TEXT("cli", "%2：%1 不是此选项能取的值")},
    {R"(^(\S+): \d+ required \S+ missing$)", QOR_TEXT("cli", "%1 后缺少值")},
    {R"(^(\S+): too many inputs for a flag$)", QOR_TEXT("cli", "%1 是开关，不取值")},
    {R"(^Expected exactly (\d+) arguments to (\S+), got (\d+)$)",
     QOR_TEXT("cli", "%2 要 %1 个值，给了 %3 个")},
    {R"(^(\S+) requires (\S+)$)", QOR_TEXT("cli", "%1 须与 %2 同用")},
    {R"(^(\S+) excludes (\S+)$)", QOR_TEXT("cli", "%1 不能与 %2 同用")},
};

}  // namespace

void UseTranslatedHelp(CLI::App& app) {
    app.formatter(std::make_shared<TranslatedFormatter>());
    app.set_help_flag("-h,--help", QOR_TRANSLATE_NOOP("cli", "显示此帮助并退出"));
}

QString ParseErrorText(const CLI::ParseError& error) {
    const QString what = QString::fromStdString(error.what());
    for (const ErrorForm& form : kErrorForms) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(form.pattern)).match(what);
        if (!m.hasMatch()) continue;
        // For "Expected exactly 2 arguments to --x, got 1" the captures are 2, --x and 1, giving
        // "--x 要 2 个值，给了 1 个" because that text uses %2 first.
        return common::Tr(form.text, m.capturedTexts().mid(1));
    }
    // A form not in the table: CLI11's own words behind ours.
    return common::Tr(QOR_TEXT("cli", "参数有误：%1"), {what});
}

std::optional<int> ParseVerb(CLI::App& app, int argc, char** argv, std::ostream& out,
                             std::ostream& err) {
    // Installed before parsing, so a --help met during parse already renders with the translated
    // formatter.
    UseTranslatedHelp(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "qorbms " << app.get_name() << ": " << ParseErrorText(e).toStdString() << "\n"
            << Say(QOR_TEXT("cli", "加 --help 查看用法。")) << "\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace qor::cli
