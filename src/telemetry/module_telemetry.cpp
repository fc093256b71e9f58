#include "telemetry/module_telemetry.h"

#include <algorithm>
#include <cstdio>

#include "telemetry/telemetry_fields.h"

namespace qor::telemetry {

ModuleTelemetry DecodeModuleTelemetry(const protocol::Frame& frame) noexcept {
    ModuleTelemetry t;
    protocol::FrameReader reader(frame);
    const auto fields = TelemetryFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TelemetryField& f = fields[i];
        std::int64_t value = 0;
        switch (f.type) {
            case FieldType::I16:
                value = reader.i16(f.offset);
                break;
            case FieldType::U16:
                value = reader.u16(f.offset);
                break;
            case FieldType::I32:
                value = reader.i32(f.offset);
                break;
            case FieldType::U32:
                value = reader.u32(f.offset);
                break;
        }
        SetTelemetryValue(t, i, value);
    }
    return t;
}

std::array<std::uint8_t, 97> EncodeModuleTelemetry(const ModuleTelemetry& t) noexcept {
    // Payload index = frame offset - 7: index 0 is the status byte.
    std::array<std::uint8_t, 97> payload{};
    const auto fields = TelemetryFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TelemetryField& f = fields[i];
        const auto value = static_cast<std::uint32_t>(TelemetryValue(t, i));
        const std::size_t at = f.offset - protocol::kStatusOffset;
        const std::size_t width = FieldWidth(f.type);
        if (at + width > payload.size()) continue;
        for (std::size_t b = 0; b < width; ++b)
            payload[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    return payload;
}

std::array<std::string, kTelemetryValueCount> TelemetryTexts(const ModuleTelemetry& t) {
    std::array<std::string, kTelemetryValueCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = TelemetryText(t, i);
    return texts;
}

std::string RecordTimeText(const std::tm& local) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string RecordTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return RecordTimeText(local);
}

LastStatusWords StatusWordsOf(const ModuleTelemetry& t) noexcept {
    return LastStatusWords{t.Others,    t.Alarm, t.Protection, t.Fail,      t.Balance,
                           t.BattState, t.SOC,   t.SOCHealth,  t.DiscTimes, t.TotalDiscSOC};
}

std::string ModuleMessageBytes(const protocol::Frame& frame) {
    constexpr std::size_t kTextOffset = 8;
    const std::size_t length = frame.length();
    if (length < 5) return {};
    std::size_t count = length - 5;
    count = std::min({count, kModuleMessageMaxBytes, frame.bytes.size() - kTextOffset});
    const auto* begin = frame.bytes.data() + kTextOffset;
    const auto* end = std::find(begin, begin + count, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace qor::telemetry
