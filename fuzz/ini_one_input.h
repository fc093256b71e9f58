// One input through the settings codec, the other untrusted input the tool reads: parse the
// bytes as a settings file, check that writing nothing gives the same bytes back, write one
// key and check that it reads back, also after the result is parsed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::fuzz {

// Empty when every rule held; otherwise which rule broke.
std::string RunOneIni(const std::uint8_t* data, std::size_t size);

}  // namespace qor::fuzz
