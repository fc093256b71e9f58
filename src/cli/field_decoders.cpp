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
#include "serial_numbers/serial_field.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_fields.h"

namespace qor::cli {

namespace {

void TelemetryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const telemetry::ModuleTelemetry t = telemetry::DecodeModuleTelemetry(frame);
    const auto fields = telemetry::TelemetryFields();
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
    out.push_back({"message", FromGbk(telemetry::ModuleMessageBytes(frame))});
}

// A zero-padded GBK text field, up to its first zero byte.
template <std::size_t N>
std::string TextField(const std::array<std::uint8_t, N>& field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return FromGbk(std::string(field.begin(), end));
}

// Every row of a field table read from the frame at `at`, named `prefix` + row name.
template <typename Record>
Record AppendTable(std::span<const protocol::Field<Record>> rows, const protocol::Frame& frame,
                   std::size_t at, std::string_view prefix, std::vector<DecodedField>& out) {
    const Record r = protocol::DecodeFields(rows, protocol::FrameReader(frame), at).value;
    for (const protocol::Field<Record>& f : rows)
        out.push_back({std::string(prefix) + std::string(f.name), f.access.get(r)});
    return r;
}

// Payload offset of a response's first byte after the status byte.
constexpr std::size_t kAfterStatus = protocol::kStatusOffset + 1;

void ParameterFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable<bms::ParameterValues>(bms::ParameterFields(), frame, kAfterStatus, "", out);
}

// The calibration block in the form the answer's length gives (long for any other length).
void KbFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const bms::KbForm form = bms::KbFormOfLength(frame.length()).value_or(bms::KbForm::Long);
    AppendTable(bms::KbFields(form), frame, kAfterStatus, "", out);
}

void ClockFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable(protocol::ClockBlockFields(), frame, kAfterStatus, "", out);
}

// The numbers, and in the long form the two texts.
void VersionFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable(bms::VersionFields(), frame, kAfterStatus, "", out);
    if (frame.length() != protocol::length::kVersionLong) return;
    const auto v = bms::DecodeVersion(frame.bytes.first(frame.size), true, kAfterStatus).value;
    out.push_back({"hardware", TextField(v.hardware)});
    out.push_back({"function", TextField(v.function)});
}

void AdcFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable<bms::AdcCounts>(bms::AdcFields(), frame, kAfterStatus, "", out);
}

void DelayFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable(bms::OverCurrentDelayFields(), frame, kAfterStatus, "", out);
}

void CapacityFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    AppendTable(bms::RatedCapacityFields(), frame, kAfterStatus, "", out);
}

// The four counters, then the text of the exit reason.
void RunHistoryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const bms::RunHistory h = AppendTable(bms::RunHistoryFields(), frame, kAfterStatus, "", out);
    out.push_back({"lastExitReasonText", std::string(bms::ExitReasonText(h[3]))});
}

void SerialNumberFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const std::string text = serial_numbers::SerialFieldText(
        frame.bytes.subspan(kAfterStatus, serial_numbers::kSerialFieldSize));
    out.push_back({"serialNumber", FromGbk(text)});
}

// The header, then the records the header says this frame holds (at most five).
template <typename Record>
void BatchFields(std::span<const protocol::Field<Record>> rows, std::size_t slotSize,
                 const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const records::BatchHeader header =
        AppendTable(records::BatchHeaderFields(), frame, kAfterStatus, "", out);
    const std::size_t count = std::min<std::size_t>(header.count, records::kRecordsPerFrame);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string prefix = "r" + std::to_string(i + 1) + ".";
        AppendTable(rows, frame, kAfterStatus + records::SlotOffset(i, slotSize), prefix, out);
    }
}

void HistoryFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const records::HistoryForm form = frame.length() == protocol::length::kHistoryShort
                                          ? records::HistoryForm::Short
                                          : records::HistoryForm::Long;
    BatchFields(records::HistoryRecordFields(form), records::HistoryRecordSize(form), frame, out);
}

void AutoRecordFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    BatchFields(records::AutoRecordFields(), records::kAutoRecordSize, frame, out);
}

}  // namespace

void FieldDecoderRegistry::add(std::uint8_t effectiveCode, FieldDecoder decoder) noexcept {
    decoders_[effectiveCode & 0x7F] = decoder;
}

FieldDecoder FieldDecoderRegistry::find(std::uint8_t code) const noexcept {
    return decoders_[protocol::code::Effective(code) & 0x7F];
}

bool FieldDecoderRegistry::decode(const protocol::Frame& frame,
                                  std::vector<DecodedField>& out) const {
    const FieldDecoder decoder = find(frame.code());
    if (decoder == nullptr) return false;
    decoder(frame, out);
    return true;
}

void RegisterTelemetryDecoders(FieldDecoderRegistry& registry) {
    registry.add(telemetry::kTelemetryResponse, TelemetryFields);
    registry.add(telemetry::kModuleMessageResponse, ModuleMessageFields);
}

void RegisterBmsDecoders(FieldDecoderRegistry& registry) {
    using protocol::code::Response;
    registry.add(Response(protocol::code::kAdc), AdcFields);
    registry.add(Response(protocol::code::kVersion), VersionFields);
    registry.add(protocol::code::kParametersAck, ParameterFields);
    registry.add(protocol::code::kKbAck, KbFields);
    registry.add(Response(protocol::code::kReadDelays), DelayFields);
    registry.add(Response(protocol::code::kReadClock), ClockFields);
    registry.add(Response(protocol::code::kReadRatedCapacity), CapacityFields);
}

void RegisterSerialNumberDecoders(FieldDecoderRegistry& registry) {
    registry.add(protocol::code::Response(protocol::code::kReadSerial), SerialNumberFields);
}

void RegisterRecordDecoders(FieldDecoderRegistry& registry) {
    registry.add(protocol::code::Response(protocol::code::kExitHistory), RunHistoryFields);
    registry.add(protocol::code::kHistoryAck, HistoryFields);
    registry.add(protocol::code::kRecentHistoryAck, HistoryFields);
    registry.add(protocol::code::Response(protocol::code::kReadAutoRecords), AutoRecordFields);
}

const FieldDecoderRegistry& ToolDecoders() {
    static const FieldDecoderRegistry registry = [] {
        FieldDecoderRegistry r;
        RegisterTelemetryDecoders(r);
        r.add(protocol::code::kParametersAck, ParameterFields);
        r.add(protocol::code::kKbAck, KbFields);
        using protocol::code::Response;
        r.add(Response(protocol::code::kVersion), VersionFields);
        r.add(Response(protocol::code::kReadDelays), DelayFields);
        r.add(Response(protocol::code::kReadClock), ClockFields);
        r.add(Response(protocol::code::kReadRatedCapacity), CapacityFields);
        r.add(Response(protocol::code::kExitHistory), RunHistoryFields);
        r.add(Response(protocol::code::kReadSerial), SerialNumberFields);
        r.add(Response(protocol::code::kAdc), AdcFields);
        r.add(protocol::code::kHistoryAck, HistoryFields);
        r.add(protocol::code::kRecentHistoryAck, HistoryFields);
        r.add(protocol::code::Response(protocol::code::kReadAutoRecords), AutoRecordFields);
        return r;
    }();
    return registry;
}

bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    return ToolDecoders().decode(frame, out);
}

}  // namespace qor::cli
