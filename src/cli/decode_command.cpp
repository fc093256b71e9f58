#include <ostream>

#include "cli/commands.h"

namespace qor::cli {

int RunDecode(int, char**, std::istream&, std::ostream&, std::ostream& err) {
    err << "decode: not built yet\n";
    return 2;
}

}  // namespace qor::cli
