#include "telemetry/telemetry_fields.h"

namespace qor::telemetry {

namespace {

using protocol::Element;
using protocol::Member;

struct Row {
    TelemetryField field;
    protocol::FieldAccess<ModuleTelemetry> access;
};

// The 0x83 record, in column order.
constexpr std::array<Row, kTelemetryValueCount> kRows{{
    {{"PACK", "PACK  电压", "【mV】", 8, FieldType::I32}, Member<&ModuleTelemetry::PACK>()},
    {{"BATT", "BATT  电压", "【mV】", 12, FieldType::I32}, Member<&ModuleTelemetry::BATT>()},
    {{"V1", "第【1】节电压", "【mV】", 16, FieldType::U16}, Element<&ModuleTelemetry::V, 0>()},
    {{"V2", "第【2】节电压", "【mV】", 18, FieldType::U16}, Element<&ModuleTelemetry::V, 1>()},
    {{"V3", "第【3】节电压", "【mV】", 20, FieldType::U16}, Element<&ModuleTelemetry::V, 2>()},
    {{"V4", "第【4】节电压", "【mV】", 22, FieldType::U16}, Element<&ModuleTelemetry::V, 3>()},
    {{"V5", "第【5】节电压", "【mV】", 24, FieldType::U16}, Element<&ModuleTelemetry::V, 4>()},
    {{"V6", "第【6】节电压", "【mV】", 26, FieldType::U16}, Element<&ModuleTelemetry::V, 5>()},
    {{"V7", "第【7】节电压", "【mV】", 28, FieldType::U16}, Element<&ModuleTelemetry::V, 6>()},
    {{"V8", "第【8】节电芯", "【mV】", 30, FieldType::U16}, Element<&ModuleTelemetry::V, 7>()},
    {{"V9", "第【9】节电压", "【mV】", 32, FieldType::U16}, Element<&ModuleTelemetry::V, 8>()},
    {{"V10", "第【10】节电压", "【mV】", 34, FieldType::U16}, Element<&ModuleTelemetry::V, 9>()},
    {{"V11", "第【11】节电压", "【mV】", 36, FieldType::U16}, Element<&ModuleTelemetry::V, 10>()},
    {{"V12", "第【12】节电压", "【mV】", 38, FieldType::U16}, Element<&ModuleTelemetry::V, 11>()},
    {{"V13", "第【13】节电压", "【mV】", 40, FieldType::U16}, Element<&ModuleTelemetry::V, 12>()},
    {{"V14", "第【14】节电压", "【mV】", 42, FieldType::U16}, Element<&ModuleTelemetry::V, 13>()},
    {{"V15", "第【15】节电压", "【mV】", 44, FieldType::U16}, Element<&ModuleTelemetry::V, 14>()},
    {{"V16", "第【16】节电压", "【mV】", 46, FieldType::U16}, Element<&ModuleTelemetry::V, 15>()},
    {{"I", "电    流", "【mA】", 48, FieldType::I32}, Member<&ModuleTelemetry::I>()},
    {{"T1", "第【1】个温度", "【℃】", 52, FieldType::I16}, Element<&ModuleTelemetry::T, 0>()},
    {{"T2", "第【2】个温度", "【℃】", 54, FieldType::I16}, Element<&ModuleTelemetry::T, 1>()},
    {{"T3", "第【3】个温度", "【℃】", 56, FieldType::I16}, Element<&ModuleTelemetry::T, 2>()},
    {{"T4", "第【4】个温度", "【℃】", 58, FieldType::I16}, Element<&ModuleTelemetry::T, 3>()},
    {{"T5", "第【5】个温度", "【℃】", 60, FieldType::I16}, Element<&ModuleTelemetry::T, 4>()},
    {{"T6", "第【6】个温度", "【℃】", 62, FieldType::I16}, Element<&ModuleTelemetry::T, 5>()},
    {{"T7", "第【7】个温度", "【℃】", 64, FieldType::I16}, Element<&ModuleTelemetry::T, 6>()},
    {{"T8", "第【8】个温度", "【℃】", 66, FieldType::I16}, Element<&ModuleTelemetry::T, 7>()},
    {{"Others", "其他信息", "", 68, FieldType::U32}, Member<&ModuleTelemetry::Others>()},
    {{"Alarm", "告警状态", "", 72, FieldType::U32}, Member<&ModuleTelemetry::Alarm>()},
    {{"Protection", "保护状态", "", 76, FieldType::U32}, Member<&ModuleTelemetry::Protection>()},
    {{"Fail", "失效状态", "", 80, FieldType::U32}, Member<&ModuleTelemetry::Fail>()},
    {{"Balance", "均衡状态", "", 84, FieldType::U32}, Member<&ModuleTelemetry::Balance>()},
    {{"BattState", "电池状态", "", 88, FieldType::U16}, Member<&ModuleTelemetry::BattState>()},
    {{"SOC", "SOC", "【%】", 90, FieldType::U16}, Member<&ModuleTelemetry::SOC>()},
    {{"SOCHealth", "容量保持率", "【%】", 92, FieldType::U32},
     Member<&ModuleTelemetry::SOCHealth>()},
    {{"DiscTimes", "放电次数", "【Times】", 96, FieldType::U32},
     Member<&ModuleTelemetry::DiscTimes>()},
    {{"TotalDiscSOC", "总放电容量", "【AH】", 100, FieldType::U32},
     Member<&ModuleTelemetry::TotalDiscSOC>()},
}};

constexpr std::array<TelemetryField, kTelemetryValueCount> kFields = [] {
    std::array<TelemetryField, kTelemetryValueCount> fields{};
    for (std::size_t i = 0; i < kRows.size(); ++i) fields[i] = kRows[i].field;
    return fields;
}();

constexpr std::array<protocol::Field<ModuleTelemetry>, kTelemetryValueCount> kWire = [] {
    std::array<protocol::Field<ModuleTelemetry>, kTelemetryValueCount> wire{};
    for (std::size_t i = 0; i < kRows.size(); ++i)
        wire[i] = {kRows[i].field.name, kRows[i].field.offset, kRows[i].field.type,
                   kRows[i].access};
    return wire;
}();

constexpr bool FieldsFitTheFrame() {
    for (const Row& row : kRows)
        if (row.field.offset < 8 || row.field.offset + FieldWidth(row.field.type) > 104)
            return false;
    return true;
}
static_assert(FieldsFitTheFrame(), "every field lies between the status byte and the checksum");

}  // namespace

std::span<const TelemetryField, kTelemetryValueCount> TelemetryFields() noexcept {
    return kFields;
}

std::span<const protocol::Field<ModuleTelemetry>, kTelemetryValueCount>
TelemetryWireFields() noexcept {
    return kWire;
}

std::size_t FindTelemetryField(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (kFields[i].name == name) return i;
    return kTelemetryValueCount;
}

std::int64_t TelemetryValue(const ModuleTelemetry& t, std::size_t index) noexcept {
    return index < kRows.size() ? kRows[index].access.get(t) : 0;
}

std::string TelemetryText(const ModuleTelemetry& t, std::size_t index) {
    return std::to_string(TelemetryValue(t, index));
}

void SetTelemetryValue(ModuleTelemetry& t, std::size_t index, std::int64_t value) noexcept {
    if (index < kRows.size()) kRows[index].access.set(t, value);
}

}  // namespace qor::telemetry
