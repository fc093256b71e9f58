#include "bms/clock_block.h"

namespace qor::bms {

static_assert(protocol::LayoutSize(ClockBlockFields()) == kClockBlockSize);

std::array<std::uint8_t, kClockBlockSize> EncodeClockBlock(const ClockBlock& c) noexcept {
    std::array<std::uint8_t, kClockBlockSize> block{};
    protocol::EncodeFields(ClockBlockFields(), c, block);
    return block;
}

protocol::Decoded<ClockBlock> DecodeClockBlock(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields(ClockBlockFields(), bytes, at);
}

}  // namespace qor::bms
