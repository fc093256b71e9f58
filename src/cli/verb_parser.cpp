#include "cli/verb_parser.h"

#include <ostream>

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

}  // namespace qor::cli
