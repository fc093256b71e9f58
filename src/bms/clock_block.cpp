#include "bms/clock_block.h"

namespace qor::bms {

namespace {

using protocol::FieldType;
using protocol::Member;

constexpr protocol::Field<ClockBlock> kRows[] = {
    {"year", 0, FieldType::U16, Member<&ClockBlock::year>()},
    {"month", 2, FieldType::U8, Member<&ClockBlock::month>()},
    {"weekday", 3, FieldType::U8, Member<&ClockBlock::weekday>()},
    {"day", 4, FieldType::U8, Member<&ClockBlock::day>()},
    {"hour", 5, FieldType::U8, Member<&ClockBlock::hour>()},
    {"minute", 6, FieldType::U8, Member<&ClockBlock::minute>()},
    {"second", 7, FieldType::U8, Member<&ClockBlock::second>()},
};
static_assert(protocol::LayoutSize<ClockBlock>(kRows) == kClockBlockSize);

}  // namespace

std::span<const protocol::Field<ClockBlock>> ClockBlockFields() noexcept {
    return kRows;
}

std::array<std::uint8_t, kClockBlockSize> EncodeClockBlock(const ClockBlock& c) noexcept {
    std::array<std::uint8_t, kClockBlockSize> block{};
    protocol::EncodeFields<ClockBlock>(kRows, c, block);
    return block;
}

protocol::Decoded<ClockBlock> DecodeClockBlock(std::span<const std::uint8_t> bytes,
                                               std::size_t at) noexcept {
    return protocol::DecodeFields<ClockBlock>(kRows, bytes, at);
}

}  // namespace qor::bms
