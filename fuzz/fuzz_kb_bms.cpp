// libFuzzer entry for the .kb and .bms readers: aborts when a rule of RunOneKbBms breaks.
#include <cstdio>
#include <cstdlib>

#include "kb_bms_one_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = qor::fuzz::RunOneKbBms(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "calibration and parameter files: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
