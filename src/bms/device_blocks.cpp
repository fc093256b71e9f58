/*
 * Holds the field tables for the version, ADC, over-current delay, rated capacity and life-counter
 * blocks, with thin wrappers that pass them to the protocol encode and decode helpers. Each table
 * is constexpr, and static_asserts compare it against the block sizes and frame lengths, so a
 * layout edit that breaks a size fails to compile. The version table covers only the numeric
 * bytes; the long form appends its two texts by hand. The answer decoders read behind the status
 * byte, and the version decoder picks its form from the frame length.
 */
#include "bms/device_blocks.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "protocol/codes.h"
#include "protocol/tables.h"

namespace qor::bms {

namespace {

using protocol::Field;
using protocol::FieldType;
using protocol::Member;

// Offsets 0, 2, 4 and 6 take the four uint16 values and bytes 8 and 9 the month and day, which
// ends the table at 10 bytes (kVersionShortSize); the texts are not rows.
constexpr Field<VersionBlock> kVersionRows[] = {
    {"main", 0, FieldType::U16, Member<&VersionBlock::main>()},
    {"minor", 2, FieldType::U16, Member<&VersionBlock::minor>()},
    {"revision", 4, FieldType::U16, Member<&VersionBlock::revision>()},
    {"buildYear", 6, FieldType::U16, Member<&VersionBlock::buildYear>()},
    {"buildMonth", 8, FieldType::U8, Member<&VersionBlock::buildMonth>()},
    {"buildDay", 9, FieldType::U8, Member<&VersionBlock::buildDay>()},
};
static_assert(protocol::LayoutSize<VersionBlock>(kVersionRows) == kVersionShortSize);
static_assert(protocol::length::kVersionLong == 5 + kVersionLongSize &&
                  protocol::length::kVersionShort == 5 + kVersionShortSize,
              "the 0x86 answer is the status byte and the block");

// The position in this list fixes each count's offset at 2K, so "charge" (K = 17) sits at byte 34
// and "T8" (K = 26) at byte 52.
constexpr std::array<std::string_view, kAdcCount> kAdcNames{
    "port",      "V1",  "V2",  "V3",  "V4",  "V5",  "V6",  "V7",  "V8",
    "V9",        "V10", "V11", "V12", "V13", "V14", "V15", "V16", "charge",
    "discharge", "T1",  "T2",  "T3",  "T4",  "T5",  "T6",  "T7",  "T8"};

// Expands the index pack into one uint16 row per K, named names[K], at offset 2K and bound to
// element K. The parameter type forces the names array to be exactly as long as the pack.
template <typename Array, std::size_t... K>
constexpr std::array<Field<Array>, sizeof...(K)> U16Rows(
    const std::array<std::string_view, sizeof...(K)>& names, std::index_sequence<K...>) {
    return {Field<Array>{names[K], 2 * K, FieldType::U16, protocol::Index<Array, K>()}...};
}

// With 27 counts the rows span bytes 0..53, which is the 54 bytes the 0x84 answer length assert
// counts.
constexpr auto kAdcRows = U16Rows<AdcCounts>(kAdcNames, std::make_index_sequence<kAdcCount>());
static_assert(protocol::length::kAdc == 5 + 2 * kAdcCount,
              "the 0x84 answer is the status byte and the counts");

constexpr std::array<std::string_view, 4> kDelayNames{"charge1C", "charge2C", "discharge1C",
                                                      "discharge2C"};
constexpr auto kDelayRows =
    U16Rows<OverCurrentDelays>(kDelayNames, std::make_index_sequence<kDelayNames.size()>());
static_assert(protocol::LayoutSize<OverCurrentDelays>(kDelayRows) == kOverCurrentDelaysSize);
static_assert(protocol::length::kOverCurrentDelays == 5 + kOverCurrentDelaysSize);
static_assert(protocol::RequestLength(protocol::code::kWriteDelays) == 4 + kOverCurrentDelaysSize);

constexpr Field<RatedCapacity> kCapacityRows[] = {
    {"ratedCapacity", 0, FieldType::I32, Member<&RatedCapacity::mah>()},
};
static_assert(protocol::LayoutSize<RatedCapacity>(kCapacityRows) == kRatedCapacitySize);
static_assert(protocol::length::kRatedCapacity == 5 + kRatedCapacitySize);
static_assert(protocol::RequestLength(protocol::code::kWriteRatedCapacity) ==
              4 + kRatedCapacitySize);

// Bytes 2 and 3 belong to no row, so remainingCapacity is followed by padding before retention at
// offset 4.
constexpr Field<LifeCounters> kLifeRows[] = {
    {"remainingCapacity", 0, FieldType::I16, Member<&LifeCounters::remainingCapacity>()},
    {"retention", 4, FieldType::U32, Member<&LifeCounters::retention>()},
    {"discharges", 8, FieldType::U32, Member<&LifeCounters::discharges>()},
    {"totalDischarged", 12, FieldType::U32, Member<&LifeCounters::totalDischarged>()},
};
static_assert(protocol::LayoutSize<LifeCounters>(kLifeRows) == kLifeCountersSize);
static_assert(protocol::RequestLength(protocol::code::kWriteLife) == 4 + kLifeCountersSize);

// The buffer is sized from the table's layout and starts zero-filled, so any byte no row covers,
// such as the life-counter padding, goes out as 0.
template <typename Record>
std::vector<std::uint8_t> Encode(std::span<const Field<Record>> rows, const Record& r) {
    std::vector<std::uint8_t> bytes(protocol::LayoutSize(rows));
    protocol::EncodeFields(rows, r, bytes);
    return bytes;
}

}  // namespace

std::span<const Field<VersionBlock>> VersionFields() noexcept {
    return kVersionRows;
}

// The long form is the 10 numeric bytes followed by the 30 hardware bytes and the 40 function
// bytes, 80 bytes in all.
std::vector<std::uint8_t> EncodeVersion(const VersionBlock& v, bool longForm) {
    std::vector<std::uint8_t> bytes = Encode(VersionFields(), v);
    if (longForm) {
        bytes.insert(bytes.end(), v.hardware.begin(), v.hardware.end());
        bytes.insert(bytes.end(), v.function.begin(), v.function.end());
    }
    return bytes;
}

protocol::Decoded<VersionBlock> DecodeVersion(std::span<const std::uint8_t> bytes, bool longForm,
                                              std::size_t at) noexcept {
    protocol::Decoded<VersionBlock> d = protocol::DecodeFields(VersionFields(), bytes, at);
    if (!longForm) return d;
    const std::size_t texts = at + kVersionShortSize;
    // Comparing texts against the size before subtracting keeps the unsigned subtraction from
    // wrapping. For example, with at = 5 and 80 bytes, texts is 15 and only 65 bytes remain, fewer
    // than 70, so both flags are cleared.
    if (texts > bytes.size() || bytes.size() - texts < kHardwareTextSize + kFunctionTextSize) {
        d.ok = d.inFrame = false;
        return d;
    }
    const auto hardware = bytes.subspan(texts, kHardwareTextSize);
    const auto function = bytes.subspan(texts + kHardwareTextSize, kFunctionTextSize);
    // The text bytes are copied raw, with no character conversion.
    std::copy(hardware.begin(), hardware.end(), d.value.hardware.begin());
    std::copy(function.begin(), function.end(), d.value.function.begin());
    return d;
}

std::span<const Field<AdcCounts>, kAdcCount> AdcFields() noexcept {
    return kAdcRows;
}

std::vector<std::uint8_t> EncodeAdc(const AdcCounts& counts) {
    // The template argument is written out because a fixed-extent span cannot deduce Record
    // against the dynamic-extent parameter.
    return Encode<AdcCounts>(AdcFields(), counts);
}

protocol::Decoded<AdcCounts> DecodeAdc(std::span<const std::uint8_t> bytes,
                                       std::size_t at) noexcept {
    return protocol::DecodeFields<AdcCounts>(AdcFields(), bytes, at);
}

std::span<const Field<OverCurrentDelays>> OverCurrentDelayFields() noexcept {
    return kDelayRows;
}

std::vector<std::uint8_t> EncodeOverCurrentDelays(const OverCurrentDelays& delays) {
    return Encode(OverCurrentDelayFields(), delays);
}

protocol::Decoded<OverCurrentDelays> DecodeOverCurrentDelays(std::span<const std::uint8_t> bytes,
                                                             std::size_t at) noexcept {
    return protocol::DecodeFields(OverCurrentDelayFields(), bytes, at);
}

std::span<const Field<RatedCapacity>> RatedCapacityFields() noexcept {
    return kCapacityRows;
}

std::vector<std::uint8_t> EncodeRatedCapacity(const RatedCapacity& capacity) {
    return Encode(RatedCapacityFields(), capacity);
}

protocol::Decoded<RatedCapacity> DecodeRatedCapacity(std::span<const std::uint8_t> bytes,
                                                     std::size_t at) noexcept {
    return protocol::DecodeFields(RatedCapacityFields(), bytes, at);
}

std::span<const Field<LifeCounters>> LifeCounterFields() noexcept {
    return kLifeRows;
}

std::vector<std::uint8_t> EncodeLifeCounters(const LifeCounters& counters) {
    return Encode(LifeCounterFields(), counters);
}

protocol::Decoded<LifeCounters> DecodeLifeCounters(std::span<const std::uint8_t> bytes,
                                                   std::size_t at) noexcept {
    return protocol::DecodeFields(LifeCounterFields(), bytes, at);
}

protocol::Decoded<VersionBlock> DecodeVersionAnswer(const protocol::Frame& frame) noexcept {
    // Any length other than the short one is decoded as long. The span is cut to frame.size, so a
    // frame too short for the texts fails the size check above.
    const bool longForm = frame.length() != protocol::length::kVersionShort;
    return DecodeVersion(frame.bytes.first(frame.size), longForm, protocol::kAnswerPayloadOffset);
}

protocol::Decoded<AdcCounts> DecodeAdcResponse(const protocol::Frame& frame) noexcept {
    return protocol::DecodeAnswerFields<AdcCounts>(AdcFields(), frame);
}

// Returns the same rows as a dynamic-extent span; this is the function kAdcAnswer is given in the
// header.
std::span<const Field<AdcCounts>> AdcAnswerFields() noexcept {
    return AdcFields();
}

protocol::Decoded<OverCurrentDelays> DecodeOverCurrentDelaysAnswer(
    const protocol::Frame& frame) noexcept {
    return protocol::DecodeAnswerFields(OverCurrentDelayFields(), frame);
}

protocol::Decoded<RatedCapacity> DecodeRatedCapacityAnswer(const protocol::Frame& frame) noexcept {
    return protocol::DecodeAnswerFields(RatedCapacityFields(), frame);
}

}  // namespace qor::bms
