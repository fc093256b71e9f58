// The entry points of the command-line verbs: for each, the function that runs it (argv[0]
// is the verb) and the one that adds its options and positionals to a parser for the help and
// the completion. verb_table.h lists them; exit statuses are those of module_link.h.
#pragma once

#include <iosfwd>

namespace CLI {
class App;
}

namespace qor::cli {

// `qorbms decode ...`: returns 0, or 2 for bad input.
int RunDecode(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeDecode(CLI::App& app);

// `qorbms simulate ...`: runs until SIGINT/SIGTERM.
int RunSimulate(int argc, char** argv, std::ostream& out, std::ostream& err);
void DescribeSimulate(CLI::App& app);

// `qorbms set-password [--data-dir DIR]`: reads the new password twice from `in` and stores
// its hash. Returns 0, 1 (no input, the two entries differ or the settings file cannot be
// written) or 2 (bad arguments, or a password shorter than kMinimumPasswordLength
// characters); nothing is changed unless 0.
inline constexpr int kMinimumPasswordLength = 8;
int RunSetPassword(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeSetPassword(CLI::App& app);

// The verbs that talk to a module. Each opens the port, logs in, does its requests through
// ModuleLink and logs out; they need a QCoreApplication (RunVerb makes one).
int RunPorts(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribePorts(CLI::App& app);
int RunRead(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeRead(CLI::App& app);
int RunWatch(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeWatch(CLI::App& app);
int RunWrite(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeWrite(CLI::App& app);
// `qorbms diff params|kb FILE`: 0 equal, 1 different, 2 usage or a file that is not one, 3 no
// answer or a refusal, 4 the port.
int RunDiff(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeDiff(CLI::App& app);
// `qorbms check PLAN.toml [--junit FILE.xml] [--json] [--set-clock]`: 0 every step passed,
// 1 a step failed, 2 a plan or usage error, 3 no answer at all, 4 the port, 5 the JUnit file.
int RunCheck(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeCheck(CLI::App& app);
int RunHistory(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeHistory(CLI::App& app);
int RunSnapshot(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeSnapshot(CLI::App& app);

// `qorbms report SNAPSHOT_DIR -o FILE.pdf [--golden FILE.bms]`: 0 made (also when the folder
// lacks some of its files, each told on `err`), 2 usage, a folder that is no snapshot or a
// golden file that is not one, 5 the PDF could not be written.
int RunReport(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeReport(CLI::App& app);

// Runs the verb of argv[0] when it talks to a module, as RunVerb does; else exit 2.
int RunModuleVerb(int argc, char** argv, std::ostream& out, std::ostream& err);

// `qorbms completion`: prints the bash completion script made from the verb table.
int RunCompletion(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
void DescribeCompletion(CLI::App& app);

}  // namespace qor::cli
