/*
 * Decodes and encodes the telemetry record through one field table, TelemetryWireFields, so the
 * decoder and the encoder use the same offsets. It also turns a record and a record time into text
 * and takes the text out of a module message frame. DecodeModuleTelemetryChecked does the decoding
 * through DecodeFields and a FrameReader. DecodeModuleTelemetry drops the read report and keeps
 * only the value.
 */
#include "telemetry/module_telemetry.h"

#include <algorithm>
#include <cstdio>

#include "telemetry/telemetry_fields.h"

namespace qor::telemetry {

protocol::Decoded<ModuleTelemetry> DecodeModuleTelemetryChecked(
    const protocol::Frame& frame) noexcept {
    return protocol::DecodeFields<ModuleTelemetry>(TelemetryWireFields(),
                                                   protocol::FrameReader(frame));
}

ModuleTelemetry DecodeModuleTelemetry(const protocol::Frame& frame) noexcept {
    return DecodeModuleTelemetryChecked(frame).value;
}

std::array<std::uint8_t, 97> EncodeModuleTelemetry(const ModuleTelemetry& t) noexcept {
    // The frame up to the checksum, then its payload from the status byte (index 0) on.
    std::array<std::uint8_t, protocol::kStatusOffset + 97> image{};
    protocol::EncodeFields<ModuleTelemetry>(TelemetryWireFields(), t, image);
    std::array<std::uint8_t, 97> payload{};
    // Starting the copy at kStatusOffset drops the header bytes that come before it in the image,
    // so payload[0] is the status byte and the 97 bytes run to the image's end.
    std::copy(image.begin() + protocol::kStatusOffset, image.end(), payload.begin());
    return payload;
}

std::array<std::string, kTelemetryValueCount> TelemetryTexts(const ModuleTelemetry& t) {
    std::array<std::string, kTelemetryValueCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = TelemetryText(t, i);
    return texts;
}

std::string RecordTimeText(const std::tm& local) {
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; the time part is
    // separated by hyphens, not colons.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string RecordTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the caller's local instead of a shared static buffer.
    localtime_r(&now, &local);
    return RecordTimeText(local);
}

protocol::Decoded<std::string> DecodeModuleMessage(const protocol::Frame& frame) {
    // Only value is filled; the rest of the read report keeps its default.
    protocol::Decoded<std::string> d;
    d.value = ModuleMessageBytes(frame);
    return d;
}

std::string ModuleMessageBytes(const protocol::Frame& frame) {
    constexpr std::size_t kTextOffset = protocol::kAnswerPayloadOffset;
    const std::size_t length = frame.length();
    // The check keeps length - 5 from wrapping around as an unsigned value. For example, L = 12
    // gives 7 text bytes, which are then capped at 1999 and at the bytes the copy holds after the
    // text offset.
    if (length < 5) return {};
    std::size_t count = length - 5;
    count = std::min({count, kModuleMessageMaxBytes, frame.bytes.size() - kTextOffset});
    const auto* begin = frame.bytes.data() + kTextOffset;
    // If no zero byte is found, find returns begin + count, so the whole counted range becomes the
    // text.
    const auto* end = std::find(begin, begin + count, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace qor::telemetry
