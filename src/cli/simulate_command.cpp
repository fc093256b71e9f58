#include <ostream>

#include "cli/commands.h"

namespace qor::cli {

int RunSimulate(int, char**, std::ostream&, std::ostream& err) {
    err << "simulate: not built yet\n";
    return 2;
}

}  // namespace qor::cli
