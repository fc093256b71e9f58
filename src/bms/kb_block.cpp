/*
 * Describes the calibration block's two byte layouts and its display values as compile-time
 * tables, and converts between KbBlock and bytes through them. Rows are built per group (voltage
 * K, current K/B, small-current SK/SB, temperature K) and joined in wire order; the short form
 * joins an empty segment group, so its temperatures move up eight bytes. A parallel list of value
 * descriptions is joined the same way, and static_asserts tie both tables to the frame lengths and
 * to each other. Each public function picks a table by KbForm and hands it to the generic protocol
 * encode, decode or read routine.
 */
#include "bms/kb_block.h"

#include <string_view>
#include <utility>

#include "protocol/codes.h"
#include "protocol/frame.h"
#include "protocol/tables.h"
#include "protocol/tr_text.h"

namespace qor::bms {

namespace {

using protocol::Field;
using protocol::FieldType;

// The answer length L counts five bytes beyond the block: 71 = 5 + 66 for the long form and 63 = 5
// + 58 for the short. KbFormOfLength matches against these two values.
static_assert(protocol::length::kKbLong == 5 + kKbBlockLongSize &&
                  protocol::length::kKbShort == 5 + kKbBlockShortSize,
              "the 0x87 answer is the status byte and the block");

// These names key both the layout rows and the value descriptions, and DescribesEveryRow compares
// the two index by index, so a name changed here changes both.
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

// The start is passed in because it depends on the form: 50 in the long form, after the segment
// rows, and 42 in the short. Either way TempK8 ends at the block's size, 66 or 58.
template <std::size_t... I>
constexpr std::array<Field<KbBlock>, sizeof...(I)> TemperatureRows(std::size_t at,
                                                                   std::index_sequence<I...>) {
    return {Field<KbBlock>{kTemperatureNames[I], at + 2 * I, FieldType::U16,
                           protocol::Element<&KbBlock::temperatureK, I>()}...};
}

// Builds the accessor for a member of charge or discharge, which are themselves members of
// KbBlock.
template <auto Direction, auto Value>
constexpr protocol::FieldAccess<KbBlock> Current() {
    return protocol::Nested<Direction, Value>();
}

constexpr std::size_t kCurrentAt = 2 * kVoltageKCount;  // 34
// K is read and written as unsigned and B as signed. B is an int32 in CurrentKb, so only its low
// 16 bits go on the line.
constexpr std::array<Field<KbBlock>, 4> kCurrentRows{{
    {"ChargeK", kCurrentAt, FieldType::U16, Current<&KbBlock::charge, &CurrentKb::k>()},
    {"ChargeB", kCurrentAt + 2, FieldType::I16, Current<&KbBlock::charge, &CurrentKb::b>()},
    {"DischargeK", kCurrentAt + 4, FieldType::U16, Current<&KbBlock::discharge, &CurrentKb::k>()},
    {"DischargeB", kCurrentAt + 6, FieldType::I16, Current<&KbBlock::discharge, &CurrentKb::b>()},
}};
constexpr std::size_t kSegmentAt = kCurrentAt + 8;  // 42
// Bytes 42..49, present only in the long layout.
constexpr std::array<Field<KbBlock>, 4> kSegmentRows{{
    {"ChargeSK", kSegmentAt, FieldType::U16, Current<&KbBlock::charge, &CurrentKb::sk>()},
    {"ChargeSB", kSegmentAt + 2, FieldType::I16, Current<&KbBlock::charge, &CurrentKb::sb>()},
    {"DischargeSK", kSegmentAt + 4, FieldType::U16, Current<&KbBlock::discharge, &CurrentKb::sk>()},
    {"DischargeSB", kSegmentAt + 6, FieldType::I16, Current<&KbBlock::discharge, &CurrentKb::sb>()},
}};

// Concatenates the four groups in argument order, which is the wire order. Rows and descriptions
// are joined with the same group order, so their indexes line up.
template <typename Row, std::size_t A, std::size_t B, std::size_t C, std::size_t D>
constexpr std::array<Row, A + B + C + D> Join(const std::array<Row, A>& a,
                                              const std::array<Row, B>& b,
                                              const std::array<Row, C>& c,
                                              const std::array<Row, D>& d) {
    std::array<Row, A + B + C + D> out{};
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
// The empty third group drops SK/SB, and the temperatures start at 42 in place of 50.
constexpr auto kShortRows =
    Join(VoltageRows(std::make_index_sequence<kVoltageKCount>()), kCurrentRows,
         std::array<Field<KbBlock>, 0>{},
         TemperatureRows(kSegmentAt, std::make_index_sequence<kTemperatureKCount>()));

// Each layout must cover exactly its block size, 66 and 58 bytes.
static_assert(protocol::LayoutSize<KbBlock>(kLongRows) == kKbBlockLongSize);
static_assert(protocol::LayoutSize<KbBlock>(kShortRows) == kKbBlockShortSize);
// The write sends the block in the layout the last answer announced.
static_assert(
    protocol::FindCommandRow(protocol::code::kWriteKb)->takesLength(4 + kKbBlockLongSize) &&
    protocol::FindCommandRow(protocol::code::kWriteKb)->takesLength(4 + kKbBlockShortSize));
// The long form has 17 + 4 + 4 + 8 = 33 two-byte rows, giving 66 bytes; the short form has 29
// rows, giving 58 bytes. Together with the size checks above, no byte is left without a row.
static_assert(kLongRows.size() * 2 == kKbBlockLongSize &&
                  kShortRows.size() * 2 == kKbBlockShortSize,
              "every value is two bytes, no gaps");

using protocol::Shown;
using Description = protocol::ValueDescription<KbBlock>;

// The page's captions: the voltage grid's rows, the read rows of the current grids, the
// temperature K's label and the inputs it stands for.
constexpr std::string_view kReadVoltageK = QOR_TRANSLATE_NOOP("bms", "上传 K 值");
constexpr std::array<std::string_view, kVoltageKCount> kVoltageCaptions{
    QOR_TRANSLATE_NOOP("bms", "PACK  电  压"),   QOR_TRANSLATE_NOOP("bms", "第【1】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【2】节电芯"),  QOR_TRANSLATE_NOOP("bms", "第【3】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【4】节电芯"),  QOR_TRANSLATE_NOOP("bms", "第【5】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【6】节电芯"),  QOR_TRANSLATE_NOOP("bms", "第【7】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【8】节电芯"),  QOR_TRANSLATE_NOOP("bms", "第【9】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【10】节电芯"), QOR_TRANSLATE_NOOP("bms", "第【11】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【12】节电芯"), QOR_TRANSLATE_NOOP("bms", "第【13】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【14】节电芯"), QOR_TRANSLATE_NOOP("bms", "第【15】节电芯"),
    QOR_TRANSLATE_NOOP("bms", "第【16】节电芯")};
constexpr std::string_view kCharge = QOR_TRANSLATE_NOOP("bms", "充电电流");
constexpr std::string_view kDischarge = QOR_TRANSLATE_NOOP("bms", "放电电流");
constexpr std::string_view kReadK = QOR_TRANSLATE_NOOP("bms", "上传K");
constexpr std::string_view kReadB = QOR_TRANSLATE_NOOP("bms", "上传B");
constexpr std::string_view kReadSK = QOR_TRANSLATE_NOOP("bms", "上传SK");
constexpr std::string_view kReadSB = QOR_TRANSLATE_NOOP("bms", "上传SB");
constexpr std::string_view kTemperatureK = QOR_TRANSLATE_NOOP("bms", "               温度 K：");
constexpr std::array<std::string_view, kTemperatureKCount> kTemperatureInputs{
    QOR_TRANSLATE_NOOP("bms", "第【1】个温度"), QOR_TRANSLATE_NOOP("bms", "第【2】个温度"),
    QOR_TRANSLATE_NOOP("bms", "第【3】个温度"), QOR_TRANSLATE_NOOP("bms", "第【4】个温度"),
    QOR_TRANSLATE_NOOP("bms", "第【5】个温度"), QOR_TRANSLATE_NOOP("bms", "第【6】个温度"),
    QOR_TRANSLATE_NOOP("bms", "第【7】个温度"), QOR_TRANSLATE_NOOP("bms", "第【8】个温度")};

// Each getter widens the stored value to int64 for display. For B this is the full int32 kept in
// CurrentKb.
template <std::size_t I>
Shown VoltageK(const KbBlock& b) {
    return std::int64_t{b.voltageK[I]};
}

template <std::size_t I>
Shown TemperatureK(const KbBlock& b) {
    return std::int64_t{b.temperatureK[I]};
}

template <auto Direction, auto Value>
Shown CurrentValue(const KbBlock& b) {
    return std::int64_t{(b.*Direction).*Value};
}

// Every voltage description shares the read caption kReadVoltageK and takes its row caption from
// kVoltageCaptions at the same index; the unit is empty.
template <std::size_t... I>
constexpr std::array<Description, sizeof...(I)> VoltageValues(std::index_sequence<I...>) {
    return {Description{kVoltageNames[I], "bms", kReadVoltageK, "", &VoltageK<I>,
                        kVoltageCaptions[I]}...};
}

template <std::size_t... I>
constexpr std::array<Description, sizeof...(I)> TemperatureValues(std::index_sequence<I...>) {
    return {Description{kTemperatureNames[I], "bms", kTemperatureK, "", &TemperatureK<I>,
                        kTemperatureInputs[I]}...};
}

// Charge rows take the charge column caption and discharge rows the discharge one. The read
// caption is what tells K from B.
constexpr std::array<Description, 4> kCurrentValues{{
    {"ChargeK", "bms", kReadK, "", &CurrentValue<&KbBlock::charge, &CurrentKb::k>, kCharge},
    {"ChargeB", "bms", kReadB, "", &CurrentValue<&KbBlock::charge, &CurrentKb::b>, kCharge},
    {"DischargeK", "bms", kReadK, "", &CurrentValue<&KbBlock::discharge, &CurrentKb::k>,
     kDischarge},
    {"DischargeB", "bms", kReadB, "", &CurrentValue<&KbBlock::discharge, &CurrentKb::b>,
     kDischarge},
}};
constexpr std::array<Description, 4> kSegmentValues{{
    {"ChargeSK", "bms", kReadSK, "", &CurrentValue<&KbBlock::charge, &CurrentKb::sk>, kCharge},
    {"ChargeSB", "bms", kReadSB, "", &CurrentValue<&KbBlock::charge, &CurrentKb::sb>, kCharge},
    {"DischargeSK", "bms", kReadSK, "", &CurrentValue<&KbBlock::discharge, &CurrentKb::sk>,
     kDischarge},
    {"DischargeSB", "bms", kReadSB, "", &CurrentValue<&KbBlock::discharge, &CurrentKb::sb>,
     kDischarge},
}};

constexpr auto kLongValues =
    Join(VoltageValues(std::make_index_sequence<kVoltageKCount>()), kCurrentValues, kSegmentValues,
         TemperatureValues(std::make_index_sequence<kTemperatureKCount>()));
// Built with an empty segment group, as kShortRows is, so that index i still names the same value
// in both tables.
constexpr auto kShortValues =
    Join(VoltageValues(std::make_index_sequence<kVoltageKCount>()), kCurrentValues,
         std::array<Description, 0>{},
         TemperatureValues(std::make_index_sequence<kTemperatureKCount>()));

// One description per row, under the row's name.
template <std::size_t N>
constexpr bool DescribesEveryRow(const std::array<Description, N>& values,
                                 const std::array<Field<KbBlock>, N>& rows) {
    // A rename or reorder in one table without the other stops compilation at the asserts below.
    for (std::size_t i = 0; i < N; ++i)
        if (values[i].key != rows[i].name) return false;
    return true;
}
static_assert(DescribesEveryRow(kLongValues, kLongRows));
static_assert(DescribesEveryRow(kShortValues, kShortRows));

}  // namespace

// Any form other than Long gets the short list.
std::span<const protocol::ValueDescription<KbBlock>> KbDescriptions(KbForm form) noexcept {
    if (form == KbForm::Long) return kLongValues;
    return kShortValues;
}

// Any other length yields nullopt, and each caller chooses its own fallback.
std::optional<KbForm> KbFormOfLength(std::uint16_t length) noexcept {
    if (length == protocol::length::kKbLong) return KbForm::Long;
    if (length == protocol::length::kKbShort) return KbForm::Short;
    return std::nullopt;
}

protocol::Decoded<KbReading> DecodeKbAnswer(const protocol::Frame& frame) noexcept {
    protocol::Decoded<KbReading> d;
    // An answer of unrecognised length is decoded with the long layout, and that form is reported
    // in the reading.
    d.value.form = KbFormOfLength(frame.length()).value_or(KbForm::Long);
    // Only the frame's first size bytes go to the decoder, which starts at the answer payload
    // offset, after the status byte.
    const protocol::Decoded<KbBlock> block =
        DecodeKbBlock(frame.bytes.first(frame.size), d.value.form, protocol::kAnswerPayloadOffset);
    // The decoded block and its ok and inFrame flags are copied over, while form keeps the value
    // chosen above.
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
    // The buffer is sized to the form first, 66 or 58 bytes, so every row's offset lies inside the
    // buffer the encoder writes.
    std::vector<std::uint8_t> bytes(KbBlockSize(form));
    protocol::EncodeFields<KbBlock>(KbFields(form), block, bytes);
    return bytes;
}

protocol::Decoded<KbBlock> DecodeKbBlock(std::span<const std::uint8_t> bytes, KbForm form,
                                         std::size_t at) noexcept {
    return protocol::DecodeFields<KbBlock>(KbFields(form), bytes, at);
}

// The layout is picked from the span size alone. Any size other than 66 or 58 returns false before
// block is touched.
bool MergeKbBlock(std::span<const std::uint8_t> bytes, KbBlock& block) noexcept {
    KbForm form{};
    if (bytes.size() == kKbBlockLongSize)
        form = KbForm::Long;
    else if (bytes.size() == kKbBlockShortSize)
        form = KbForm::Short;
    else
        return false;
    protocol::FrameReader reader(bytes, bytes.size());
    // The rows are read into the caller's existing block from offset 0, not into a fresh one.
    // Members with no row in the chosen layout are therefore not written.
    protocol::ReadFields<KbBlock>(KbFields(form), reader, 0, block);
    return true;
}

std::vector<std::uint8_t> BuildKbWriteRequest(std::uint8_t address, const KbBlock& block,
                                              KbForm form) {
    const std::vector<std::uint8_t> payload = EncodeKbBlock(block, form);
    // The frame size is the payload plus kCommandFrameSize; for example, a 66-byte long payload
    // gives the 74-byte request.
    std::vector<std::uint8_t> frame(payload.size() + protocol::kCommandFrameSize);
    protocol::BuildFrame(frame, address, protocol::code::kWriteKb, payload);
    return frame;
}

}  // namespace qor::bms
