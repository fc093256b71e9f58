// libFuzzer entry over the receive path and every field decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz_one_burst.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qor::fuzz::FuzzOneBurst(data, size);
    return 0;
}
