/*
 * Derives the 140-byte parameter block's field table and display descriptions from
 * kBmsParameterSet, one entry per parameter, and exposes encode and decode over that single table.
 * Row offsets are computed from the set's answer-relative offsets. Compile-time checks keep the
 * set contiguous, in number order, on its full-grid cells and matched to the write request and
 * answer lengths.
 */
#include "bms/parameter_block.h"

#include <utility>

#include "protocol/codes.h"
#include "protocol/tables.h"

namespace qor::bms {

namespace {

constexpr std::array<std::string_view, kParameterCount> kNames{
    "P1",  "P2",  "P3",  "P4",  "P5",  "P6",  "P7",  "P8",  "P9",  "P10", "P11", "P12",
    "P13", "P14", "P15", "P16", "P17", "P18", "P19", "P20", "P21", "P22", "P23", "P24",
    "P25", "P26", "P27", "P28", "P29", "P30", "P31", "P32", "P33", "P34", "P35", "P36",
    "P37", "P38", "P39", "P40", "P41", "P42", "P43", "P44", "P45", "P46", "P47", "P48"};

// The set stores offsets from the answer's first byte, and subtracting kParameterAnswerOffset
// makes them block-relative. The consistency check requires P1 to start at kParameterAnswerOffset,
// so P1 at 8 maps to 0 and P2 at 12 maps to 4.
template <std::size_t K>
constexpr protocol::Field<ParameterValues> Row() {
    const BmsParameter& p = kBmsParameterSet[K];
    return {kNames[K], p.offset - kParameterAnswerOffset, p.type,
            protocol::Index<ParameterValues, K>()};
}

template <std::size_t... K>
constexpr std::array<protocol::Field<ParameterValues>, sizeof...(K)> Rows(
    std::index_sequence<K...>) {
    return {Row<K>()...};
}

constexpr auto kRows = Rows(std::make_index_sequence<kParameterCount>());

template <std::size_t K>
protocol::Shown ShowParameter(const ParameterValues& values) {
    return std::int64_t{values[K]};
}

// Each description takes its caption from the set and its bracketed unit from UnitCaption.
template <std::size_t... K>
constexpr std::array<protocol::ValueDescription<ParameterValues>, sizeof...(K)> Describe(
    std::index_sequence<K...>) {
    return {protocol::ValueDescription<ParameterValues>{
        kNames[K], "bms", kBmsParameterSet[K].caption, UnitCaption(kBmsParameterSet[K].unit),
        &ShowParameter<K>}...};
}

constexpr auto kDescriptions = Describe(std::make_index_sequence<kParameterCount>());

// The table is in number order, each value starts where the one before ends, and the full
// grid holds 1..24 in column 1 and 25..48 in column 4, one row each.
constexpr bool TableIsConsistent() {
    // The walk starts where the block starts in the answer and advances by each type's width.
    std::size_t offset = kParameterAnswerOffset;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        const BmsParameter& p = kBmsParameterSet[i];
        // This fails on a gap, an overlap or a misnumbered entry; for example, the I32 P12 at 52
        // must end at 56, where the U16 P13 starts.
        if (p.number != i + 1 || p.offset != offset) return false;
        // Index i belongs in column 1, row i, for i < 24, and otherwise in column 4, row i - 24.
        if (p.full.column != (i < 24 ? 1 : 4) || p.full.row != i % 24) return false;
        offset += protocol::FieldWidth(p.type);
    }
    // The last value, P48 at 146 and two bytes wide, must end exactly 140 bytes after the block's
    // start.
    return offset == kParameterAnswerOffset + kParameterBlockSize;
}
static_assert(TableIsConsistent());
static_assert(protocol::LayoutSize<ParameterValues>(kRows) == kParameterBlockSize);
static_assert(protocol::RequestLength(protocol::code::kWriteParameters) == 4 + kParameterBlockSize);
static_assert(protocol::length::kParameters == 5 + kParameterBlockSize,
              "the 0x95 answer is the status byte and the block");

}  // namespace

std::span<const protocol::Field<ParameterValues>, kParameterCount> ParameterFields() noexcept {
    return kRows;
}

std::array<std::uint8_t, kParameterBlockSize> EncodeParameters(
    const ParameterValues& values) noexcept {
    std::array<std::uint8_t, kParameterBlockSize> block{};
    protocol::EncodeFields<ParameterValues>(kRows, values, block);
    return block;
}

protocol::Decoded<ParameterValues> DecodeParameters(std::span<const std::uint8_t> bytes,
                                                    std::size_t at) noexcept {
    return protocol::DecodeFields<ParameterValues>(kRows, bytes, at);
}

protocol::Decoded<ParameterValues> DecodeParameterReadResponse(
    const protocol::Frame& frame) noexcept {
    // Reads through the whole frame starting at the answer offset, so the block-relative row
    // offsets apply unchanged.
    return protocol::DecodeFields<ParameterValues>(kRows, protocol::FrameReader(frame),
                                                   kParameterAnswerOffset);
}

// Returns the same rows as ParameterFields, as a span of dynamic extent for the answer binding.
std::span<const protocol::Field<ParameterValues>> ParameterAnswerFields() noexcept {
    return ParameterFields();
}

std::span<const protocol::ValueDescription<ParameterValues>, kParameterCount>
ParameterDescriptions() noexcept {
    return kDescriptions;
}

}  // namespace qor::bms
