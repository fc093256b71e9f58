// Argument parsing shared by every verb (CLI11), in the run's language: the help's headings
// and descriptions and the parse errors are told through the translator, so the run's
// language must be set before parsing (RunVerb looks at --lang and the settings first).
#pragma once

#include <CLI/CLI.hpp>
#include <QString>
#include <iosfwd>
#include <optional>

namespace qor::cli {

// Parses argv (argv[0] is the verb) with `app`. nullopt: go on. Otherwise the exit status:
// 0 after printing the help, 2 after a usage error (whatever CLI11's own code would be).
std::optional<int> ParseVerb(CLI::App& app, int argc, char** argv, std::ostream& out,
                             std::ostream& err);

// Gives `app` the formatter whose help is in the current language: headings, the verb's
// description and each option's description (marked texts of context "cli").
void UseTranslatedHelp(CLI::App& app);

// A CLI11 parse error in the current language: its message recognised by its form and told
// with our own texts, the option names and values it quotes kept as they are.
QString ParseErrorText(const CLI::ParseError& error);

}  // namespace qor::cli
