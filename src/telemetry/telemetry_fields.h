// The one table of the 0x83 record's fields: name, caption, unit text, frame offset and
// type. The decoder, the encoder, the text forms and the grids all walk this table; its
// wire rows (name, offset, type, member) are a protocol field table.
#pragma once

#include "protocol/tr_text.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/field_table.h"
#include "protocol/value_description.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

using protocol::FieldType;
using protocol::FieldWidth;

struct TelemetryField {
    std::string_view name;     // column name: "PACK", "V1", "TotalDiscSOC", ...
    std::string_view caption;  // grid caption: "PACK  电压", "第【8】节电芯", ...
    std::string_view unit;     // "【mV】", ...; empty when the field has none
    std::uint16_t offset;      // frame offset of the little-endian value
    FieldType type;
};

// The 37 fields in column order (the order of ModuleTelemetry and of the NoModule columns).
std::span<const TelemetryField, kTelemetryValueCount> TelemetryFields() noexcept;

// The same rows as a field table over ModuleTelemetry, offsets counted from the frame start.
std::span<const protocol::Field<ModuleTelemetry>, kTelemetryValueCount>
TelemetryWireFields() noexcept;

// The 37 values as the grid shows them: key = column name, the grid's caption and unit, the
// sign-correct value.
std::span<const protocol::ValueDescription<ModuleTelemetry>, kTelemetryValueCount>
TelemetryDescriptions() noexcept;

// Index of the field with this name, or kTelemetryValueCount when none.
std::size_t FindTelemetryField(std::string_view name) noexcept;

// Value of field `index` (sign-correct), and its decimal text form.
std::int64_t TelemetryValue(const ModuleTelemetry& t, std::size_t index) noexcept;
std::string TelemetryText(const ModuleTelemetry& t, std::size_t index);

// Stores `value` (truncated to the field's type) into field `index`.
void SetTelemetryValue(ModuleTelemetry& t, std::size_t index, std::int64_t value) noexcept;

// Caption of the record time row of the grid and the CSV header's first column name.
inline constexpr std::string_view kRecordTimeCaption = QOR_TRANSLATE_NOOP("telemetry", "记录时间");
inline constexpr std::string_view kRecordTimeColumn = "RecordTime";

}  // namespace qor::telemetry
