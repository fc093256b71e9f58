// Argument parsing shared by every verb (CLI11).
#pragma once

#include <CLI/CLI.hpp>
#include <iosfwd>
#include <optional>

namespace qor::cli {

// Parses argv (argv[0] is the verb) with `app`. nullopt: go on. Otherwise the exit status:
// 0 after printing the help, 2 after a usage error (whatever CLI11's own code would be).
std::optional<int> ParseVerb(CLI::App& app, int argc, char** argv, std::ostream& out,
                             std::ostream& err);

}  // namespace qor::cli
