// The command-line verbs of qorbms.
#pragma once

#include <iosfwd>
#include <string_view>

namespace qor::cli {

// `qorbms decode ...`: argv[0] is "decode". Returns the exit status (0, or 2 for bad input).
int RunDecode(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

// `qorbms simulate ...`: argv[0] is "simulate". Runs until SIGINT/SIGTERM.
int RunSimulate(int argc, char** argv, std::ostream& out, std::ostream& err);

// `qorbms set-password [--data-dir DIR]`: argv[0] is "set-password". Reads the new password
// twice from `in` and stores its hash. Returns 0, 1 (no input, the two entries differ or the
// settings file cannot be written) or 2 (bad arguments, or a password shorter than
// kMinimumPasswordLength characters); nothing is changed unless 0.
inline constexpr int kMinimumPasswordLength = 8;
int RunSetPassword(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

// The verbs that talk to a module (ports, read, watch): argv[0] is the verb. Returns the
// exit status: 0 done, 1 refused by the module, 2 bad usage, 3 no answer, 4 port error.
int RunModuleVerb(int argc, char** argv, std::ostream& out, std::ostream& err);
bool IsModuleVerb(std::string_view verb);

// `qorbms completion`: prints the bash completion script made from every verb's parser.
int RunCompletion(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace qor::cli
