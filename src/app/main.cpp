#include <cstring>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "decode") == 0)
        return qor::cli::RunDecode(argc - 1, argv + 1, std::cin, std::cout, std::cerr);
    if (argc > 1 && std::strcmp(argv[1], "simulate") == 0)
        return qor::cli::RunSimulate(argc - 1, argv + 1, std::cout, std::cerr);
    // Until the window exists, the tool starts the virtual module.
    std::cout << "The window is not built yet; starting the virtual module.\n";
    return qor::cli::RunSimulate(argc, argv, std::cout, std::cerr);
}
