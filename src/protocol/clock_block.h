// The module clock block: year, month, day of the week (1 = Monday .. 7 = Sunday), day,
// hour, minute, second; eight bytes on the line, year little-endian. The 0xA9 answer carries
// it after the status byte, the 0x20 request as its payload, and every record its stamps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"

namespace qor::protocol {

inline constexpr std::size_t kClockBlockSize = 8;

struct ClockBlock {
    std::uint16_t year = 2024;
    std::uint8_t month = 1;
    std::uint8_t weekday = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;

    friend bool operator==(const ClockBlock&, const ClockBlock&) = default;
};

namespace detail {
inline constexpr Field<ClockBlock> kClockRows[] = {
    {"year", 0, FieldType::U16, Member<&ClockBlock::year>()},
    {"month", 2, FieldType::U8, Member<&ClockBlock::month>()},
    {"weekday", 3, FieldType::U8, Member<&ClockBlock::weekday>()},
    {"day", 4, FieldType::U8, Member<&ClockBlock::day>()},
    {"hour", 5, FieldType::U8, Member<&ClockBlock::hour>()},
    {"minute", 6, FieldType::U8, Member<&ClockBlock::minute>()},
    {"second", 7, FieldType::U8, Member<&ClockBlock::second>()},
};
}  // namespace detail

// The layout, offsets from the block's first byte. Usable at compile time, so layouts that
// carry a clock stamp build their rows from it.
constexpr std::span<const Field<ClockBlock>> ClockBlockFields() noexcept {
    return detail::kClockRows;
}

std::array<std::uint8_t, kClockBlockSize> EncodeClockBlock(const ClockBlock& c) noexcept;
// The block at `at` of `bytes`; not complete() when the bytes end before it does.
Decoded<ClockBlock> DecodeClockBlock(std::span<const std::uint8_t> bytes,
                                     std::size_t at = 0) noexcept;

// The 0xA9 answer: the block behind the status byte.
Decoded<ClockBlock> DecodeClockAnswer(const Frame& frame) noexcept;
inline constexpr AnswerBinding<ClockBlock> kClockAnswer{code::Response(code::kReadClock),
                                                        DecodeClockAnswer, ClockBlockFields};

}  // namespace qor::protocol
