/*
 * Encodes and decodes the eight-byte clock block through its field table; compile-time checks tie
 * the table to the 0x20 request and 0xA9 answer lengths.
 */
#include "protocol/clock_block.h"

#include "protocol/codes.h"
#include "protocol/tables.h"

namespace qor::protocol {

static_assert(LayoutSize(ClockBlockFields()) == kClockBlockSize);
// A request without payload is 4 bytes, so 4 + 8 = 12, the length in the 0x20 row.
static_assert(RequestLength(code::kSetClock) == 4 + kClockBlockSize);
static_assert(length::kClock == 5 + kClockBlockSize,
              "the 0xA9 answer is the status byte and the block");

std::array<std::uint8_t, kClockBlockSize> EncodeClockBlock(const ClockBlock& c) noexcept {
    std::array<std::uint8_t, kClockBlockSize> block{};
    EncodeFields(ClockBlockFields(), c, block);
    return block;
}

Decoded<ClockBlock> DecodeClockBlock(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return DecodeFields(ClockBlockFields(), bytes, at);
}

Decoded<ClockBlock> DecodeClockAnswer(const Frame& frame) noexcept {
    return DecodeAnswerFields(ClockBlockFields(), frame);
}

}  // namespace qor::protocol
