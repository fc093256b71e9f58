#include "bms/parameter_block.h"

#include <string_view>
#include <utility>

#include "protocol/tables.h"

namespace qor::bms {

namespace {

using protocol::FieldType;

constexpr std::array<std::string_view, kParameterCount> kNames{
    "P1",  "P2",  "P3",  "P4",  "P5",  "P6",  "P7",  "P8",  "P9",  "P10", "P11", "P12",
    "P13", "P14", "P15", "P16", "P17", "P18", "P19", "P20", "P21", "P22", "P23", "P24",
    "P25", "P26", "P27", "P28", "P29", "P30", "P31", "P32", "P33", "P34", "P35", "P36",
    "P37", "P38", "P39", "P40", "P41", "P42", "P43", "P44", "P45", "P46", "P47", "P48"};

template <std::size_t K>
constexpr protocol::Field<ParameterValues> Row() {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < K; ++i) offset += ParameterWidthOf(i).bytes;
    const ParameterWidth w = ParameterWidthOf(K);
    const FieldType type = w.bytes == 4 ? FieldType::I32
                           : w.isSigned ? FieldType::I16
                                        : FieldType::U16;
    return {kNames[K], offset, type, protocol::Index<ParameterValues, K>()};
}

template <std::size_t... K>
constexpr std::array<protocol::Field<ParameterValues>, sizeof...(K)> Rows(
    std::index_sequence<K...>) {
    return {Row<K>()...};
}

constexpr auto kRows = Rows(std::make_index_sequence<kParameterCount>());
static_assert(protocol::LayoutSize<ParameterValues>(kRows) == kParameterBlockSize);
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

}  // namespace qor::bms
