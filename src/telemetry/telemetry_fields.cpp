/*
 * Holds one compile-time table of the 0x83 record's fields and derives every other view from it at
 * compile time. Each row pairs a field's name, caption, unit, frame offset and type with an
 * accessor into ModuleTelemetry. kFields and kWire copy the descriptive and wire parts row by row,
 * and kDescriptions builds one grid description per row through a per-index function. A
 * static_assert checks every offset against the frame bounds. The public functions return these
 * arrays as fixed-size spans or reach a row by index, so a field's index, column order and grid
 * cell all follow the row order here.
 */
#include "telemetry/telemetry_fields.h"

#include <utility>

#include "protocol/tr_text.h"

namespace qor::telemetry {

namespace {

using protocol::Element;
using protocol::Member;

// Keeps a field's description and its accessor in one row, so the offset and type that the wire
// table uses cannot be paired with the wrong member.
struct Row {
    TelemetryField field;
    // Reads and writes the member, or the array element, that this row describes; TelemetryValue,
    // SetTelemetryValue and ShowTelemetry all go through it.
    protocol::FieldAccess<ModuleTelemetry> access;
};

// The 0x83 record, in column order.
constexpr std::array<Row, kTelemetryValueCount> kRows{{
    {{"PACK", QOR_TRANSLATE_NOOP("telemetry", "PACK  电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 8, FieldType::I32},
     Member<&ModuleTelemetry::PACK>()},
    {{"BATT", QOR_TRANSLATE_NOOP("telemetry", "BATT  电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 12, FieldType::I32},
     Member<&ModuleTelemetry::BATT>()},
    {{"V1", QOR_TRANSLATE_NOOP("telemetry", "第【1】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 16, FieldType::U16},
     Element<&ModuleTelemetry::V, 0>()},
    {{"V2", QOR_TRANSLATE_NOOP("telemetry", "第【2】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 18, FieldType::U16},
     Element<&ModuleTelemetry::V, 1>()},
    {{"V3", QOR_TRANSLATE_NOOP("telemetry", "第【3】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 20, FieldType::U16},
     Element<&ModuleTelemetry::V, 2>()},
    {{"V4", QOR_TRANSLATE_NOOP("telemetry", "第【4】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 22, FieldType::U16},
     Element<&ModuleTelemetry::V, 3>()},
    {{"V5", QOR_TRANSLATE_NOOP("telemetry", "第【5】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 24, FieldType::U16},
     Element<&ModuleTelemetry::V, 4>()},
    {{"V6", QOR_TRANSLATE_NOOP("telemetry", "第【6】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 26, FieldType::U16},
     Element<&ModuleTelemetry::V, 5>()},
    {{"V7", QOR_TRANSLATE_NOOP("telemetry", "第【7】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 28, FieldType::U16},
     Element<&ModuleTelemetry::V, 6>()},
    {{"V8", QOR_TRANSLATE_NOOP("telemetry", "第【8】节电芯"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 30, FieldType::U16},
     Element<&ModuleTelemetry::V, 7>()},
    {{"V9", QOR_TRANSLATE_NOOP("telemetry", "第【9】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 32, FieldType::U16},
     Element<&ModuleTelemetry::V, 8>()},
    {{"V10", QOR_TRANSLATE_NOOP("telemetry", "第【10】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 34, FieldType::U16},
     Element<&ModuleTelemetry::V, 9>()},
    {{"V11", QOR_TRANSLATE_NOOP("telemetry", "第【11】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 36, FieldType::U16},
     Element<&ModuleTelemetry::V, 10>()},
    {{"V12", QOR_TRANSLATE_NOOP("telemetry", "第【12】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 38, FieldType::U16},
     Element<&ModuleTelemetry::V, 11>()},
    {{"V13", QOR_TRANSLATE_NOOP("telemetry", "第【13】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 40, FieldType::U16},
     Element<&ModuleTelemetry::V, 12>()},
    {{"V14", QOR_TRANSLATE_NOOP("telemetry", "第【14】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 42, FieldType::U16},
     Element<&ModuleTelemetry::V, 13>()},
    {{"V15", QOR_TRANSLATE_NOOP("telemetry", "第【15】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 44, FieldType::U16},
     Element<&ModuleTelemetry::V, 14>()},
    {{"V16", QOR_TRANSLATE_NOOP("telemetry", "第【16】节电压"),
      QOR_TRANSLATE_NOOP("telemetry", "【mV】"), 46, FieldType::U16},
     Element<&ModuleTelemetry::V, 15>()},
    {{"I", QOR_TRANSLATE_NOOP("telemetry", "电    流"), QOR_TRANSLATE_NOOP("telemetry", "【mA】"),
      48, FieldType::I32},
     Member<&ModuleTelemetry::I>()},
    {{"T1", QOR_TRANSLATE_NOOP("telemetry", "第【1】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 52, FieldType::I16},
     Element<&ModuleTelemetry::T, 0>()},
    {{"T2", QOR_TRANSLATE_NOOP("telemetry", "第【2】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 54, FieldType::I16},
     Element<&ModuleTelemetry::T, 1>()},
    {{"T3", QOR_TRANSLATE_NOOP("telemetry", "第【3】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 56, FieldType::I16},
     Element<&ModuleTelemetry::T, 2>()},
    {{"T4", QOR_TRANSLATE_NOOP("telemetry", "第【4】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 58, FieldType::I16},
     Element<&ModuleTelemetry::T, 3>()},
    {{"T5", QOR_TRANSLATE_NOOP("telemetry", "第【5】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 60, FieldType::I16},
     Element<&ModuleTelemetry::T, 4>()},
    {{"T6", QOR_TRANSLATE_NOOP("telemetry", "第【6】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 62, FieldType::I16},
     Element<&ModuleTelemetry::T, 5>()},
    {{"T7", QOR_TRANSLATE_NOOP("telemetry", "第【7】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 64, FieldType::I16},
     Element<&ModuleTelemetry::T, 6>()},
    {{"T8", QOR_TRANSLATE_NOOP("telemetry", "第【8】个温度"),
      QOR_TRANSLATE_NOOP("telemetry", "【℃】"), 66, FieldType::I16},
     Element<&ModuleTelemetry::T, 7>()},
    {{"Others", QOR_TRANSLATE_NOOP("telemetry", "其他信息"), "", 68, FieldType::U32},
     Member<&ModuleTelemetry::Others>()},
    {{"Alarm", QOR_TRANSLATE_NOOP("telemetry", "告警状态"), "", 72, FieldType::U32},
     Member<&ModuleTelemetry::Alarm>()},
    {{"Protection", QOR_TRANSLATE_NOOP("telemetry", "保护状态"), "", 76, FieldType::U32},
     Member<&ModuleTelemetry::Protection>()},
    {{"Fail", QOR_TRANSLATE_NOOP("telemetry", "失效状态"), "", 80, FieldType::U32},
     Member<&ModuleTelemetry::Fail>()},
    {{"Balance", QOR_TRANSLATE_NOOP("telemetry", "均衡状态"), "", 84, FieldType::U32},
     Member<&ModuleTelemetry::Balance>()},
    {{"BattState", QOR_TRANSLATE_NOOP("telemetry", "电池状态"), "", 88, FieldType::U16},
     Member<&ModuleTelemetry::BattState>()},
    {{"SOC", QOR_TRANSLATE_NOOP("telemetry", "SOC"), QOR_TRANSLATE_NOOP("telemetry", "【%】"), 90,
      FieldType::U16},
     Member<&ModuleTelemetry::SOC>()},
    {{"SOCHealth", QOR_TRANSLATE_NOOP("telemetry", "容量保持率"),
      QOR_TRANSLATE_NOOP("telemetry", "【%】"), 92, FieldType::U32},
     Member<&ModuleTelemetry::SOCHealth>()},
    {{"DiscTimes", QOR_TRANSLATE_NOOP("telemetry", "放电次数"),
      QOR_TRANSLATE_NOOP("telemetry", "【Times】"), 96, FieldType::U32},
     Member<&ModuleTelemetry::DiscTimes>()},
    {{"TotalDiscSOC", QOR_TRANSLATE_NOOP("telemetry", "总放电容量"),
      QOR_TRANSLATE_NOOP("telemetry", "【AH】"), 100, FieldType::U32},
     Member<&ModuleTelemetry::TotalDiscSOC>()},
}};

// Copies only the descriptive half of each row into a plain array, so TelemetryFields can hand out
// a span without the accessors; index i here is index i of kRows.
constexpr std::array<TelemetryField, kTelemetryValueCount> kFields = [] {
    std::array<TelemetryField, kTelemetryValueCount> fields{};
    for (std::size_t i = 0; i < kRows.size(); ++i) fields[i] = kRows[i].field;
    return fields;
}();

// Projects each row into a protocol field table entry of name, offset, type and accessor, with
// offsets counted from the frame start.
constexpr std::array<protocol::Field<ModuleTelemetry>, kTelemetryValueCount> kWire = [] {
    std::array<protocol::Field<ModuleTelemetry>, kTelemetryValueCount> wire{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        wire[i] = {kRows[i].field.name, kRows[i].field.offset, kRows[i].field.type,
                   kRows[i].access};
    return wire;
}();

// Checks every row at compile time: a field must start at byte 8 or later and end no later than
// byte 104. TotalDiscSOC, the last row at offset 100, passes only if its type is at most 4 bytes
// wide, and a row placed before byte 8 or past 104 stops the build.
constexpr bool FieldsFitTheFrame() {
    for (const Row& row : kRows)
        if (row.field.offset < 8 || row.field.offset + FieldWidth(row.field.type) > 104)
            return false;
    return true;
}
static_assert(FieldsFitTheFrame(), "every field lies between the status byte and the checksum");

}  // namespace

namespace {

// One instantiation per row index, because a plain function pointer cannot capture the index; each
// returns its row's value through the accessor as a protocol::Shown.
template <std::size_t I>
protocol::Shown ShowTelemetry(const ModuleTelemetry& t) {
    return kRows[I].access.get(t);
}

// Expands the index pack into one ValueDescription per row: column name as key, the "telemetry"
// context, caption, unit, the matching ShowTelemetry<I>, two members left at their defaults, and
// the widest decimal the field's type can produce, which the page uses to reserve column width.
template <std::size_t... I>
constexpr std::array<protocol::ValueDescription<ModuleTelemetry>, sizeof...(I)> DescribeRows(
    std::index_sequence<I...>) {
    return {protocol::ValueDescription<ModuleTelemetry>{
        kRows[I].field.name,
        "telemetry",
        kRows[I].field.caption,
        kRows[I].field.unit,
        &ShowTelemetry<I>,
        {},
        {},
        protocol::WidestDecimal(kRows[I].field.type)}...};
}

// Built for indices 0 to kTelemetryValueCount - 1, so description i belongs to field i.
constexpr auto kDescriptions = DescribeRows(std::make_index_sequence<kTelemetryValueCount>());

}  // namespace

std::span<const protocol::ValueDescription<ModuleTelemetry>, kTelemetryValueCount>
TelemetryDescriptions() noexcept {
    return kDescriptions;
}

std::span<const TelemetryField, kTelemetryValueCount> TelemetryFields() noexcept {
    return kFields;
}

std::span<const protocol::Field<ModuleTelemetry>, kTelemetryValueCount>
TelemetryWireFields() noexcept {
    return kWire;
}

// Linear search in column order; with duplicate names the first wins, and an unknown name gives
// kTelemetryValueCount, which the index-taking functions below treat as out of range.
std::size_t FindTelemetryField(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (kFields[i].name == name) return i;
    return kTelemetryValueCount;
}

// An out-of-range index, such as a failed FindTelemetryField result, reads as 0, which a caller
// cannot tell from a stored zero.
std::int64_t TelemetryValue(const ModuleTelemetry& t, std::size_t index) noexcept {
    return index < kRows.size() ? kRows[index].access.get(t) : 0;
}

// Decimal text of TelemetryValue, with a leading minus for negative values, e.g. -1500 gives
// "-1500".
std::string TelemetryText(const ModuleTelemetry& t, std::size_t index) {
    return std::to_string(TelemetryValue(t, index));
}

// An out-of-range index is ignored and leaves t unchanged.
void SetTelemetryValue(ModuleTelemetry& t, std::size_t index, std::int64_t value) noexcept {
    if (index < kRows.size()) kRows[index].access.set(t, value);
}

}  // namespace qor::telemetry
