// libFuzzer entry for the settings codec: aborts when a rule of RunOneIni breaks.
#include <cstdio>
#include <cstdlib>

#include "ini_one_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = qor::fuzz::RunOneIni(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "settings codec: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
