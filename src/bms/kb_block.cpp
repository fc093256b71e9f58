#include "bms/kb_block.h"

#include <string_view>
#include <utility>

#include "protocol/codes.h"
#include "protocol/frame.h"
#include "protocol/tables.h"

namespace qor::bms {

namespace {

using protocol::Field;
using protocol::FieldType;

static_assert(protocol::length::kKbLong == 5 + kKbBlockLongSize &&
                  protocol::length::kKbShort == 5 + kKbBlockShortSize,
              "the 0x87 answer is the status byte and the block");

constexpr std::array<std::string_view, kVoltageKCount> kVoltageNames{
    "PackK",  "CellK1",  "CellK2",  "CellK3",  "CellK4",  "CellK5",  "CellK6",  "CellK7", "CellK8",
    "CellK9", "CellK10", "CellK11", "CellK12", "CellK13", "CellK14", "CellK15", "CellK16"};
constexpr std::array<std::string_view, kTemperatureKCount> kTemperatureNames{
    "TempK1", "TempK2", "TempK3", "TempK4", "TempK5", "TempK6", "TempK7", "TempK8"};

template <std::size_t... I>
constexpr std::array<Field<KbBlock>, sizeof...(I)> VoltageRows(std::index_sequence<I...>) {
    return {Field<KbBlock>{kVoltageNames[I], 2 * I, FieldType::U16,
                           protocol::Element<&KbBlock::voltageK, I>()}...};
}

template <std::size_t... I>
constexpr std::array<Field<KbBlock>, sizeof...(I)> TemperatureRows(std::size_t at,
                                                                   std::index_sequence<I...>) {
    return {Field<KbBlock>{kTemperatureNames[I], at + 2 * I, FieldType::U16,
                           protocol::Element<&KbBlock::temperatureK, I>()}...};
}

template <auto Direction, auto Value>
constexpr protocol::FieldAccess<KbBlock> Current() {
    return protocol::Nested<Direction, Value>();
}

constexpr std::size_t kCurrentAt = 2 * kVoltageKCount;  // 34
constexpr std::array<Field<KbBlock>, 4> kCurrentRows{{
    {"ChargeK", kCurrentAt, FieldType::U16, Current<&KbBlock::charge, &CurrentKb::k>()},
    {"ChargeB", kCurrentAt + 2, FieldType::I16, Current<&KbBlock::charge, &CurrentKb::b>()},
    {"DischargeK", kCurrentAt + 4, FieldType::U16, Current<&KbBlock::discharge, &CurrentKb::k>()},
    {"DischargeB", kCurrentAt + 6, FieldType::I16, Current<&KbBlock::discharge, &CurrentKb::b>()},
}};
constexpr std::size_t kSegmentAt = kCurrentAt + 8;  // 42
constexpr std::array<Field<KbBlock>, 4> kSegmentRows{{
    {"ChargeSK", kSegmentAt, FieldType::U16, Current<&KbBlock::charge, &CurrentKb::sk>()},
    {"ChargeSB", kSegmentAt + 2, FieldType::I16, Current<&KbBlock::charge, &CurrentKb::sb>()},
    {"DischargeSK", kSegmentAt + 4, FieldType::U16, Current<&KbBlock::discharge, &CurrentKb::sk>()},
    {"DischargeSB", kSegmentAt + 6, FieldType::I16, Current<&KbBlock::discharge, &CurrentKb::sb>()},
}};

template <std::size_t A, std::size_t B, std::size_t C, std::size_t D>
constexpr std::array<Field<KbBlock>, A + B + C + D> Join(const std::array<Field<KbBlock>, A>& a,
                                                         const std::array<Field<KbBlock>, B>& b,
                                                         const std::array<Field<KbBlock>, C>& c,
                                                         const std::array<Field<KbBlock>, D>& d) {
    std::array<Field<KbBlock>, A + B + C + D> out{};
    std::size_t i = 0;
    for (const auto& f : a) out[i++] = f;
    for (const auto& f : b) out[i++] = f;
    for (const auto& f : c) out[i++] = f;
    for (const auto& f : d) out[i++] = f;
    return out;
}

constexpr auto kLongRows =
    Join(VoltageRows(std::make_index_sequence<kVoltageKCount>()), kCurrentRows, kSegmentRows,
         TemperatureRows(kSegmentAt + 8, std::make_index_sequence<kTemperatureKCount>()));
constexpr auto kShortRows =
    Join(VoltageRows(std::make_index_sequence<kVoltageKCount>()), kCurrentRows,
         std::array<Field<KbBlock>, 0>{},
         TemperatureRows(kSegmentAt, std::make_index_sequence<kTemperatureKCount>()));

static_assert(protocol::LayoutSize<KbBlock>(kLongRows) == kKbBlockLongSize);
static_assert(protocol::LayoutSize<KbBlock>(kShortRows) == kKbBlockShortSize);
// The write sends the block in the layout the last answer announced.
static_assert(
    protocol::FindCommandRow(protocol::code::kWriteKb)->takesLength(4 + kKbBlockLongSize) &&
    protocol::FindCommandRow(protocol::code::kWriteKb)->takesLength(4 + kKbBlockShortSize));
static_assert(kLongRows.size() * 2 == kKbBlockLongSize &&
                  kShortRows.size() * 2 == kKbBlockShortSize,
              "every value is two bytes, no gaps");

}  // namespace

std::optional<KbForm> KbFormOfLength(std::uint16_t length) noexcept {
    if (length == protocol::length::kKbLong) return KbForm::Long;
    if (length == protocol::length::kKbShort) return KbForm::Short;
    return std::nullopt;
}

protocol::Decoded<KbReading> DecodeKbAnswer(const protocol::Frame& frame) noexcept {
    protocol::Decoded<KbReading> d;
    d.value.form = KbFormOfLength(frame.length()).value_or(KbForm::Long);
    const protocol::Decoded<KbBlock> block =
        DecodeKbBlock(frame.bytes.first(frame.size), d.value.form, protocol::kAnswerPayloadOffset);
    d.value.block = block.value;
    d.ok = block.ok;
    d.inFrame = block.inFrame;
    return d;
}

std::span<const protocol::Field<KbBlock>> KbFields(KbForm form) noexcept {
    if (form == KbForm::Long) return kLongRows;
    return kShortRows;
}

std::vector<std::uint8_t> EncodeKbBlock(const KbBlock& block, KbForm form) {
    std::vector<std::uint8_t> bytes(KbBlockSize(form));
    protocol::EncodeFields<KbBlock>(KbFields(form), block, bytes);
    return bytes;
}

protocol::Decoded<KbBlock> DecodeKbBlock(std::span<const std::uint8_t> bytes, KbForm form,
                                         std::size_t at) noexcept {
    return protocol::DecodeFields<KbBlock>(KbFields(form), bytes, at);
}

bool MergeKbBlock(std::span<const std::uint8_t> bytes, KbBlock& block) noexcept {
    KbForm form{};
    if (bytes.size() == kKbBlockLongSize)
        form = KbForm::Long;
    else if (bytes.size() == kKbBlockShortSize)
        form = KbForm::Short;
    else
        return false;
    protocol::FrameReader reader(bytes, bytes.size());
    protocol::ReadFields<KbBlock>(KbFields(form), reader, 0, block);
    return true;
}

std::vector<std::uint8_t> BuildKbWriteRequest(std::uint8_t address, const KbBlock& block,
                                              KbForm form) {
    const std::vector<std::uint8_t> payload = EncodeKbBlock(block, form);
    std::vector<std::uint8_t> frame(payload.size() + protocol::kCommandFrameSize);
    protocol::BuildFrame(frame, address, protocol::code::kWriteKb, payload);
    return frame;
}

}  // namespace qor::bms
