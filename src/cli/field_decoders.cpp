/*
 * Turns a received frame into named values for printing: a registry holds one plain function
 * pointer per response code, and the Register functions fill it, one group per feature.
 * ToolDecoders builds that registry once, and DecodeFields looks up the frame's code and calls the
 * decoder found there. Each decoder first decodes the frame through its answer binding. It then
 * walks a field table through AppendRows, or adds text fields converted from GBK to UTF-8.
 * Decoders only append to the caller's vector and never clear it.
 */
#include "cli/field_decoders.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <string_view>

#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/run_history.h"
#include "common/text_codec.h"
#include "protocol/clock_block.h"
#include "protocol/codes.h"
#include "protocol/tables.h"
#include "records/record_batch.h"
#include "records/record_layouts.h"
#include "records/record_log.h"
#include "serial_numbers/serial_field.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_fields.h"

namespace qor::cli {

namespace {

// Every row of a field table, named `prefix` + row name, from a decoded record.
template <typename Record>
void AppendRows(std::span<const protocol::Field<Record>> rows, const Record& r,
                std::string_view prefix, std::vector<DecodedField>& out) {
    // Rows come out in table order; the prefix keeps batch records apart, e.g. "r2." with row "V1"
    // gives "r2.V1".
    for (const protocol::Field<Record>& f : rows)
        out.push_back({std::string(prefix) + std::string(f.name), f.access.get(r)});
}

// The answer of a binding whose value is one field table: every row. Like the dispatch it
// prints what the frame holds, zeros where a short frame ends before the layout.
template <const auto& Binding>
void BoundFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    // Binding is a template reference, so each binding gets its own function that fits the plain
    // FieldDecoder pointer, with no captured state.
    AppendRows(Binding.fields(), Binding.decode(frame).value, "", out);
}

void TelemetryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const telemetry::ModuleTelemetry t = telemetry::kTelemetryAnswer.decode(frame).value;
    const auto fields = telemetry::TelemetryFields();
    // Names and values are paired by index, so the name table and TelemetryValue must agree on the
    // order.
    for (std::size_t i = 0; i < fields.size(); ++i)
        out.push_back({std::string(fields[i].name), telemetry::TelemetryValue(t, i)});
}

// GBK text as UTF-8.
std::string FromGbk(const std::string& bytes) {
    return common::FromGbk(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))
        .toStdString();
}

// The module sends its message in GBK; printed as UTF-8.
void ModuleMessageFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    out.push_back({"message", FromGbk(telemetry::kModuleMessageAnswer.decode(frame).value)});
}

// A zero-padded GBK text field, up to its first zero byte.
template <std::size_t N>
std::string TextField(const std::array<std::uint8_t, N>& field) {
    // With no zero byte, end is field.end() and all N bytes are converted.
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return FromGbk(std::string(field.begin(), end));
}

// The calibration block in the form the answer's length gives (long for any other length).
void KbFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const bms::KbReading kb = bms::kKbAnswer.decode(frame).value;
    // The row table follows the form decoded from the frame, so long and short blocks print
    // different row names.
    AppendRows(bms::KbFields(kb.form), kb.block, "", out);
}

// The numbers, and in the long form the two texts.
void VersionFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const bms::VersionBlock v = bms::kVersionAnswer.decode(frame).value;
    AppendRows(bms::VersionFields(), v, "", out);
    // The two texts are added only when the length is exactly the long one; any other length
    // prints the numbers alone.
    if (frame.length() != protocol::length::kVersionLong) return;
    out.push_back({"hardware", TextField(v.hardware)});
    out.push_back({"function", TextField(v.function)});
}

// The four counters, then the text of the exit reason.
void RunHistoryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const bms::RunHistory h = bms::kRunHistoryAnswer.decode(frame).value;
    AppendRows(bms::RunHistoryFields(), h, "", out);
    // The exit reason's text is looked up from h[3], the last of the four counters.
    out.push_back({"lastExitReasonText", std::string(bms::ExitReasonText(h[3]))});
}

void SerialNumberFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const std::string text =
        serial_numbers::SerialFieldText(serial_numbers::kSerialNumberAnswer.decode(frame).value);
    out.push_back({"serialNumber", FromGbk(text)});
}

// The header, then the records the header says this frame holds (at most five).
template <typename Record>
void BatchFields(std::span<const protocol::Field<Record>> rows,
                 const records::RecordBatch<Record>& batch, std::vector<DecodedField>& out) {
    AppendRows(records::BatchHeaderFields(), batch.header, "", out);
    // batch.count bounds the loop, not the size of records; numbering starts at r1.
    for (std::size_t i = 0; i < batch.count; ++i)
        AppendRows(rows, batch.records[i], "r" + std::to_string(i + 1) + ".", out);
}

void HistoryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const records::HistoryBatch answer = records::kHistoryAnswer.decode(frame).value;
    // The record rows follow the form decoded from the frame, which lets this one function serve
    // both history answers registered below.
    BatchFields(records::HistoryRecordFields(answer.form), answer.batch, out);
}

void AutoRecordFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    BatchFields(records::AutoRecordFields(), records::kAutoRecordsAnswer.decode(frame).value, out);
}

}  // namespace

void FieldDecoderRegistry::add(std::uint8_t effectiveCode, FieldDecoder decoder) noexcept {
    // Masking maps 0x80..0xFF onto 0..127, e.g. 0x95 goes to slot 0x15.
    decoders_[effectiveCode & 0x7F] = decoder;
}

FieldDecoder FieldDecoderRegistry::find(std::uint8_t code) const noexcept {
    // The code is first turned into its effective form, then masked as add does, so a frame lands
    // in the slot its response was registered under.
    return decoders_[protocol::code::Effective(code) & 0x7F];
}

bool FieldDecoderRegistry::decode(const protocol::Frame& frame,
                                  std::vector<DecodedField>& out) const {
    const FieldDecoder decoder = find(frame.code());
    // Unused slots stay null from the value-initialised array, so an unknown code returns false
    // and leaves out untouched.
    if (decoder == nullptr) return false;
    decoder(frame, out);
    return true;
}

void RegisterTelemetryDecoders(FieldDecoderRegistry& registry) {
    // Keys come from each binding's response member, so the registry follows the codes the
    // bindings decode.
    registry.add(telemetry::kTelemetryAnswer.response, TelemetryFields);
    registry.add(telemetry::kModuleMessageAnswer.response, ModuleMessageFields);
}

void RegisterBmsDecoders(FieldDecoderRegistry& registry) {
    registry.add(bms::kAdcAnswer.response, BoundFields<bms::kAdcAnswer>);
    registry.add(bms::kVersionAnswer.response, VersionFields);
    registry.add(bms::kParametersAnswer.response, BoundFields<bms::kParametersAnswer>);
    registry.add(bms::kKbAnswer.response, KbFields);
    registry.add(bms::kOverCurrentDelaysAnswer.response,
                 BoundFields<bms::kOverCurrentDelaysAnswer>);
    registry.add(protocol::kClockAnswer.response, BoundFields<protocol::kClockAnswer>);
    registry.add(bms::kRatedCapacityAnswer.response, BoundFields<bms::kRatedCapacityAnswer>);
}

void RegisterSerialNumberDecoders(FieldDecoderRegistry& registry) {
    registry.add(serial_numbers::kSerialNumberAnswer.response, SerialNumberFields);
}

void RegisterRecordDecoders(FieldDecoderRegistry& registry) {
    registry.add(bms::kRunHistoryAnswer.response, RunHistoryFields);
    registry.add(records::kHistoryAnswer.response, HistoryFields);
    // Both history answers share HistoryFields; the form inside each decoded batch tells them
    // apart.
    registry.add(records::kRecentHistoryAnswer.response, HistoryFields);
    registry.add(records::kAutoRecordsAnswer.response, AutoRecordFields);
}

const FieldDecoderRegistry& ToolDecoders() {
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe; the lambda runs the four registrations in order, so a later add for the same
    // code would win.
    static const FieldDecoderRegistry registry = [] {
        FieldDecoderRegistry r;
        RegisterTelemetryDecoders(r);
        RegisterBmsDecoders(r);
        RegisterSerialNumberDecoders(r);
        RegisterRecordDecoders(r);
        return r;
    }();
    return registry;
}

bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    return ToolDecoders().decode(frame, out);
}

}  // namespace qor::cli
