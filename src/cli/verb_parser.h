// Argument parsing shared by every verb (CLI11), and the bash completion script made from the
// verbs' own parsers.
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::cli {

// Parses argv (argv[0] is the verb) with `app`. nullopt: go on. Otherwise the exit status:
// 0 after printing the help, 2 after a usage error (whatever CLI11's own code would be).
std::optional<int> ParseVerb(CLI::App& app, int argc, char** argv, std::ostream& out,
                             std::ostream& err);

// A verb as the completion sees it: its name and a function that adds its options and
// positionals to an App (bound to values that live as long as the program).
struct VerbDescription {
    const char* name;
    void (*describe)(CLI::App& app);
};

// Every verb of qorbms.
std::vector<VerbDescription> AllVerbs();

// The verbs' parsers, for the completion (each file that runs a verb describes it).
void DescribeDecode(CLI::App& app);
void DescribeSimulate(CLI::App& app);
void DescribeSetPassword(CLI::App& app);
void DescribeModuleVerb(std::string_view verb, CLI::App& app);

// A bash completion script for `qorbms`: the verbs, each verb's options, and the choices of
// options and positionals that take one of a fixed set of words.
std::string BashCompletion(const std::vector<VerbDescription>& verbs);

}  // namespace qor::cli
