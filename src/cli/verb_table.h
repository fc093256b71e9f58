// Every verb of qorbms, one row each. main's dispatch, its help and the bash completion all
// read this table.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace qor::cli {

// What a verb needs around it before it runs.
enum class VerbNeeds {
    kNothing,
    kApplication,  // a QCoreApplication: the data folder defaults to the executable's
    kModule,       // an application whose event loop the serial layer runs on
    // a QApplication for painting (charts): on Qt's offscreen platform when neither DISPLAY
    // nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set
    kPainting,
};

struct Verb {
    const char* name;
    const char* arguments;  // what follows the name on its usage line
    const char* summary;    // one line for `qorbms --help`
    // Runs it: argv[0] is the name. Returns the exit status.
    int (*run)(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
    VerbNeeds needs;
    // Adds its options and positionals to `app`, bound to values that live as long as the
    // program: the same parser the verb runs with, for the help and the completion.
    void (*describe)(CLI::App& app);

    bool talksToModule() const { return needs == VerbNeeds::kModule; }
};

std::span<const Verb> Verbs();
const Verb* FindVerb(std::string_view name);

// Runs `verb` with what it needs around it (argv[0] is its name).
int RunVerb(const Verb& verb, int argc, char** argv, std::istream& in, std::ostream& out,
            std::ostream& err);

// One line per verb for `qorbms --help`: its name, arguments and summary.
std::string VerbsHelp();
// The table of the verbs' exit codes, for `qorbms --help` below the verbs.
std::string ExitCodesHelp();

// A bash completion script for `qorbms`: the verbs, each verb's options, and the choices of
// options and positionals that take one of a fixed set of words.
std::string BashCompletion(std::span<const Verb> verbs);

}  // namespace qor::cli
