// The calibration (K/B) block. The module keeps it in its long form, 66 bytes; a module of
// the short form sends and takes 58: bytes 0..41, then 50..65, without the small-current
// segment (bytes 42..49). The 0x87 answer carries either form after the status byte (L = 71
// or 63); the 0x08 write sends one as its payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qor::bms {

inline constexpr std::size_t kKbBlockLongSize = 66;
inline constexpr std::size_t kKbBlockShortSize = 58;
inline constexpr std::size_t kKbCommonBytes = 42;  // the bytes both forms start with
inline constexpr std::size_t kKbSegmentBytes = 8;  // the small-current segment, long form only

using KbBlock = std::array<std::uint8_t, kKbBlockLongSize>;

// The block in the long or the short form.
std::vector<std::uint8_t> EncodeKbBlock(const KbBlock& block, bool longForm);

// Takes a block of either form, told apart by its size, into `block`; the short form leaves
// the small-current segment as it was. False, and `block` unchanged, for any other size.
bool MergeKbBlock(std::span<const std::uint8_t> bytes, KbBlock& block) noexcept;

}  // namespace qor::bms
