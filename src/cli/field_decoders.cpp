#include "cli/field_decoders.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <array>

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

struct Decoder {
    std::uint8_t effectiveCode;
    void (*decode)(const protocol::Frame&, std::vector<DecodedField>&);
};

// One row per response that has a decoder; a frame whose code lacks bit 7 is decoded as
// the response it stands for, as the dispatch does.
constexpr std::array<Decoder, 2> kDecoders{{
    {telemetry::kTelemetryResponse, TelemetryFields},
    {telemetry::kModuleMessageResponse, ModuleMessageFields},
}};

}  // namespace

bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out) {
    const std::uint8_t effective = frame.code() | 0x80;
    for (const Decoder& d : kDecoders) {
        if (d.effectiveCode == effective) {
            d.decode(frame, out);
            return true;
        }
    }
    return false;
}

}  // namespace qor::cli
