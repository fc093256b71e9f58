#include "cli/field_decoders.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "protocol/codes.h"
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

// The module sends its message in GBK; printed as UTF-8.
void ModuleMessageFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const std::string bytes = telemetry::ModuleMessageBytes(frame);
    QStringDecoder gbk("GBK");
    const QString text = gbk.decode(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    out.push_back({"message", text.toStdString()});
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

const FieldDecoderRegistry& ToolDecoders() {
    static const FieldDecoderRegistry registry = [] {
        FieldDecoderRegistry r;
        RegisterTelemetryDecoders(r);
        return r;
    }();
    return registry;
}

bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    return ToolDecoders().decode(frame, out);
}

}  // namespace qor::cli
