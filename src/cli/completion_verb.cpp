// `qorbms completion`: a bash completion script made from the verb table and each verb's own
// parser.
#include <CLI/CLI.hpp>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/module_link.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "cli/verb_table.h"
#include "common/whole_file.h"

namespace qor::cli {

namespace {

// The words of a "TEXT:{a,b,c}" type name that CLI::IsMember (or a CheckedTransformer) leaves
// on an option.
std::vector<std::string> Choices(const CLI::Option& option) {
    // Only the text between the first '{' and the next '}' is used, so a type name without braces
    // gives no words. For example, "TEXT:{params,kb}" gives params and kb, and "TEXT:{a->1,b->2}"
    // gives a and b.
    const std::string type = option.get_type_name();
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    std::vector<std::string> words;
    if (open == std::string::npos || close == std::string::npos) return words;
    std::stringstream list(type.substr(open + 1, close - open - 1));
    // A transformer shows its map as "word->value".
    for (std::string word; std::getline(list, word, ',');)
        words.push_back(word.substr(0, word.find("->")));
    return words;
}

// Joins the words with single spaces; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

// In the first word the script completes the verb names and the global options. After that it goes
// by verb: right after an option that takes a value it offers the option's choices, file names for
// path options, or nothing. Otherwise it offers the verb's flags together with its positional
// choices.
std::string BashCompletion(std::span<const Verb> verbs) {
    std::vector<std::string> names;
    for (const Verb& v : verbs) names.emplace_back(v.name);
    std::ostringstream s;
    s << "# bash completion for qorbms; made by `qorbms completion` from its parsers.\n"
         "_qorbms() {\n"
         "    local cur prev verb\n"
         "    cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
         "    prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
         "    verb=\"${COMP_WORDS[1]}\"\n"
         "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
         "        COMPREPLY=($(compgen -W \""
      << Join(names)
      << " --data-dir --demo --help\" -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    case \"$verb\" in\n";
    for (const Verb& v : verbs) {
        // Each verb's own describe function fills a fresh parser, so the script follows the
        // options the verbs really register.
        CLI::App app{"", v.name};
        v.describe(app);
        std::vector<std::string> flags;
        std::string valueCases;
        std::vector<std::string> positionalChoices;
        for (const CLI::Option* option : app.get_options()) {
            const std::vector<std::string> choices = Choices(*option);
            if (option->get_positional()) {
                // Positional choices are pooled and offered next to the flags, because no
                // preceding option word can select them.
                positionalChoices.insert(positionalChoices.end(), choices.begin(), choices.end());
                continue;
            }
            for (const std::string& name : option->get_lnames()) flags.push_back("--" + name);
            for (const std::string& name : option->get_snames()) flags.push_back("-" + name);
            // A flag is offered as a word but gets no case in the $prev switch, since no value
            // follows it.
            if (option->get_items_expected_max() == 0) continue;  // a flag takes no value
            std::string pattern;
            for (const std::string& name : option->get_lnames())
                pattern += (pattern.empty() ? "--" : "|--") + name;
            for (const std::string& name : option->get_snames())
                pattern += (pattern.empty() ? "-" : "|-") + name;
            // Only the first long name decides whether the value is completed as a file name.
            const bool path =
                option->get_lnames().size() > 0 &&
                (option->get_lnames()[0] == "port" || option->get_lnames()[0] == "output" ||
                 option->get_lnames()[0] == "data-dir" || option->get_lnames()[0] == "link");
            valueCases += "            " + pattern + ")\n";
            if (!choices.empty())
                valueCases += "                COMPREPLY=($(compgen -W \"" + Join(choices) +
                              "\" -- \"$cur\")); return;;\n";
            else if (path)
                valueCases += "                COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n";
            else
                valueCases += "                COMPREPLY=(); return;;\n";
        }
        s << "        " << v.name << ")\n";
        // The inner case on $prev is written only when the verb has an option that takes a value.
        // Each of its branches returns, which skips the flag completion below.
        if (!valueCases.empty())
            s << "            case \"$prev\" in\n" << valueCases << "            esac\n";
        s << "            COMPREPLY=($(compgen -W \"" << Join(flags) << " "
          << Join(positionalChoices) << "\" -- \"$cur\"))\n"
          << "            ;;\n";
    }
    s << "    esac\n"
         "}\n"
         "complete -F _qorbms qorbms\n";
    return s.str();
}

namespace {

void ConfigureCompletion(CLI::App& app, std::string& file, std::string& lang) {
    app.description(QOR_TRANSLATE_NOOP("cli", "输出 qorbms 的 bash 补全脚本。"));
    app.add_option("-o,--output", file, QOR_TRANSLATE_NOOP("cli", "改为写入此文件"));
    AddLangOption(app, lang);
}

}  // namespace

void DescribeCompletion(CLI::App& app) {
    // Static so the parser's bindings outlive this call; their values are never read.
    static std::string file;
    static std::string lang;
    ConfigureCompletion(app, file, lang);
}

int RunCompletion(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "completion"};
    std::string file;
    std::string lang;
    ConfigureCompletion(app, file, lang);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(lang);
    const std::string script = BashCompletion(Verbs());
    // Without -o the script goes to standard output. With -o the file's contents are replaced, and
    // a failed write exits with the local-write status.
    if (file.empty()) {
        out << script;
        return 0;
    }
    const common::FileWriteResult written = common::ReplaceFileContents(
        QString::fromStdString(file), QByteArrayView(script.data(), qsizetype(script.size())));
    if (!written.ok) {
        err << "qorbms completion: " << Say(QOR_TEXT("cli", "无法写入 %1：%2"), file, written.error)
            << "\n";
        return kExitLocalWrite;
    }
    return 0;
}

}  // namespace qor::cli
