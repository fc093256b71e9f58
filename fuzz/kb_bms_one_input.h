// One input through the calibration and parameter file readers (.kb in both layouts, .bms):
// whatever the bytes, a read either fails or gives values that the writer turns into a line
// that reads back to the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::fuzz {

// Empty when every rule held; otherwise which rule broke.
std::string RunOneKbBms(const std::uint8_t* data, std::size_t size);

}  // namespace qor::fuzz
