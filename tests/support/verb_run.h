// A verb of the command line run inside the test process, as `qorbms ARGS...` runs it: its
// exit code and what it printed on standard output and standard error.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/verb_table.h"

namespace qor::test {

struct VerbRun {
    int exit = -1;
    std::string out;
    std::string err;
};

inline VerbRun RunVerbInProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    const cli::Verb* verb = cli::FindVerb(args.front());
    if (!verb) return {2, "", "qorbms: unknown verb " + args.front() + "\n"};
    const int exit =
        cli::RunVerb(*verb, static_cast<int>(argv.size()), argv.data(), std::cin, out, err);
    return {exit, out.str(), err.str()};
}

}  // namespace qor::test
