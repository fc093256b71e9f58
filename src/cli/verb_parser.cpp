#include "cli/verb_parser.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace qor::cli {

std::optional<int> ParseVerb(CLI::App& app, int argc, char** argv, std::ostream& out,
                             std::ostream& err) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ExtrasError& e) {
        err << "qorbms " << app.get_name() << ": unknown option or argument: " << e.what()
            << "\nRun with --help for more information.\n";
        return 2;
    } catch (const CLI::ParseError& e) {
        err << "qorbms " << app.get_name() << ": " << e.what()
            << "\nRun with --help for more information.\n";
        return 2;
    }
    return std::nullopt;
}

namespace {

// The words of a "TEXT:{a,b,c}" type name that CLI::IsMember (or a CheckedTransformer) leaves
// on an option.
std::vector<std::string> Choices(const CLI::Option& option) {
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

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

std::string BashCompletion(const std::vector<VerbDescription>& verbs) {
    std::vector<std::string> names;
    for (const VerbDescription& v : verbs) names.emplace_back(v.name);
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
    for (const VerbDescription& v : verbs) {
        CLI::App app{"", v.name};
        v.describe(app);
        std::vector<std::string> flags;
        std::string valueCases;
        std::vector<std::string> positionalChoices;
        for (const CLI::Option* option : app.get_options()) {
            const std::vector<std::string> choices = Choices(*option);
            if (option->get_positional()) {
                positionalChoices.insert(positionalChoices.end(), choices.begin(), choices.end());
                continue;
            }
            for (const std::string& name : option->get_lnames()) flags.push_back("--" + name);
            for (const std::string& name : option->get_snames()) flags.push_back("-" + name);
            if (option->get_items_expected_max() == 0) continue;  // a flag takes no value
            std::string pattern;
            for (const std::string& name : option->get_lnames())
                pattern += (pattern.empty() ? "--" : "|--") + name;
            for (const std::string& name : option->get_snames())
                pattern += (pattern.empty() ? "-" : "|-") + name;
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

std::vector<VerbDescription> AllVerbs() {
    return {
        {"ports", [](CLI::App& app) { DescribeModuleVerb("ports", app); }},
        {"read", [](CLI::App& app) { DescribeModuleVerb("read", app); }},
        {"watch", [](CLI::App& app) { DescribeModuleVerb("watch", app); }},
        {"write", [](CLI::App& app) { DescribeModuleVerb("write", app); }},
        {"snapshot", [](CLI::App& app) { DescribeModuleVerb("snapshot", app); }},
        {"history", [](CLI::App& app) { DescribeModuleVerb("history", app); }},
        {"decode", &DescribeDecode},
        {"simulate", &DescribeSimulate},
        {"set-password", &DescribeSetPassword},
        {"completion",
         [](CLI::App& app) {
             static std::string file;
             app.add_option("-o,--output", file, "write it to this file instead");
         }},
    };
}

}  // namespace qor::cli

#include "cli/commands.h"

int qor::cli::RunCompletion(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Prints the bash completion script of qorbms.", "completion"};
    std::string file;
    app.add_option("-o,--output", file, "write it to this file instead");
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    const std::string script = BashCompletion(AllVerbs());
    if (file.empty()) {
        out << script;
        return 0;
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << script;
    stream.close();
    if (!stream) {
        err << "qorbms completion: cannot write " << file << "\n";
        return 2;
    }
    return 0;
}
