// A verb of the command line run inside the test process, as `qorbms ARGS...` runs it: its
// exit code and what it printed on standard output and standard error.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"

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
    const int exit = cli::RunModuleVerb(static_cast<int>(argv.size()), argv.data(), out, err);
    return {exit, out.str(), err.str()};
}

}  // namespace qor::test
