#include "bms/kb_block.h"

#include <algorithm>

#include "protocol/tables.h"

namespace qor::bms {

static_assert(kKbCommonBytes + kKbSegmentBytes + (kKbBlockShortSize - kKbCommonBytes) ==
              kKbBlockLongSize);
static_assert(protocol::length::kKbLong == 5 + kKbBlockLongSize &&
                  protocol::length::kKbShort == 5 + kKbBlockShortSize,
              "the 0x87 answer is the status byte and the block");

std::vector<std::uint8_t> EncodeKbBlock(const KbBlock& block, bool longForm) {
    if (longForm) return {block.begin(), block.end()};
    std::vector<std::uint8_t> bytes(block.begin(), block.begin() + kKbCommonBytes);
    bytes.insert(bytes.end(), block.begin() + kKbCommonBytes + kKbSegmentBytes, block.end());
    return bytes;
}

bool MergeKbBlock(std::span<const std::uint8_t> bytes, KbBlock& block) noexcept {
    if (bytes.size() == kKbBlockLongSize) {
        std::copy(bytes.begin(), bytes.end(), block.begin());
        return true;
    }
    if (bytes.size() == kKbBlockShortSize) {
        std::copy(bytes.begin(), bytes.begin() + kKbCommonBytes, block.begin());
        std::copy(bytes.begin() + kKbCommonBytes, bytes.end(),
                  block.begin() + kKbCommonBytes + kKbSegmentBytes);
        return true;
    }
    return false;
}

}  // namespace qor::bms
