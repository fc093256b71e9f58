/*
 * Encodes and decodes the clock block through the single ClockBlockFields table, so the byte
 * image, the decode at any offset and the decode of an answer frame all share one layout. The
 * static asserts stop the build if the table's size drifts from kClockBlockSize.
 */
#include "bms/clock_block.h"

#include "protocol/codes.h"
#include "protocol/tables.h"

namespace qor::bms {

static_assert(protocol::LayoutSize(ClockBlockFields()) == kClockBlockSize);
// The set-clock request is 4 bytes longer than the block, and the answer is 5 bytes longer: the
// status byte plus the block.
static_assert(protocol::RequestLength(protocol::code::kSetClock) == 4 + kClockBlockSize);
static_assert(protocol::length::kClock == 5 + kClockBlockSize,
              "the 0xA9 answer is the status byte and the block");

std::array<std::uint8_t, kClockBlockSize> EncodeClockBlock(const ClockBlock& c) noexcept {
    std::array<std::uint8_t, kClockBlockSize> block{};
    protocol::EncodeFields(ClockBlockFields(), c, block);
    return block;
}

protocol::Decoded<ClockBlock> DecodeClockBlock(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields(ClockBlockFields(), bytes, at);
}

protocol::Decoded<ClockBlock> DecodeClockAnswer(const protocol::Frame& frame) noexcept {
    return protocol::DecodeAnswerFields(ClockBlockFields(), frame);
}

}  // namespace qor::bms
