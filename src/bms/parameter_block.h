// The 48 protection parameters as the module keeps them: a 140-byte block after the status
// byte of the 0x95 answer, and the payload of the 0x09 write. Values are little-endian with
// fixed widths: twelve int32, four uint16, four int32, four uint16, six int32, eighteen int16.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/field_table.h"

namespace qor::bms {

inline constexpr std::size_t kParameterCount = 48;
inline constexpr std::size_t kParameterBlockSize = 140;

using ParameterValues = std::array<std::int32_t, kParameterCount>;

// Width in bytes on the line of parameter index 0..47 and whether it is signed.
struct ParameterWidth {
    std::uint8_t bytes;
    bool isSigned;
};
constexpr ParameterWidth ParameterWidthOf(std::size_t index) noexcept {
    if (index < 12) return {4, true};
    if (index < 16) return {2, false};
    if (index < 20) return {4, true};
    if (index < 24) return {2, false};
    if (index < 30) return {4, true};
    return {2, true};
}

// The block's layout: rows "P1".."P48", offsets from the block's first byte.
std::span<const protocol::Field<ParameterValues>, kParameterCount> ParameterFields() noexcept;

std::array<std::uint8_t, kParameterBlockSize> EncodeParameters(
    const ParameterValues& values) noexcept;
// The block at `at` of `bytes`; not complete() when the bytes end before it does.
protocol::Decoded<ParameterValues> DecodeParameters(std::span<const std::uint8_t> bytes,
                                                    std::size_t at = 0) noexcept;

}  // namespace qor::bms
