// The 0x83 telemetry record: its layout in the response frame, the decoded type, the text
// form of every value and the status-bit names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/frame.h"

namespace qor::telemetry {

inline constexpr std::uint8_t kTelemetryResponse = 0x83;
inline constexpr std::uint16_t kTelemetryLength = 101;  // L; the frame is 105 bytes

struct ModuleTelemetry {
    std::int32_t PACK = 0;  // mV
    std::int32_t BATT = 0;  // mV
    std::array<std::uint16_t, 16> V{};  // V1..V16, mV
    std::int32_t I = 0;                 // mA, positive = charging
    std::array<std::int16_t, 8> T{};    // T1..T8, degrees Celsius
    std::uint32_t Others = 0;
    std::uint32_t Alarm = 0;
    std::uint32_t Protection = 0;
    std::uint32_t Fail = 0;
    std::uint32_t Balance = 0;
    std::uint16_t BattState = 0;
    std::uint16_t SOC = 0;
    std::uint32_t SOCHealth = 0;
    std::uint32_t DiscTimes = 0;
    std::uint32_t TotalDiscSOC = 0;

    friend bool operator==(const ModuleTelemetry&, const ModuleTelemetry&) = default;
};

// Reads offsets 8..103 of a 0x83 frame (fields of a short frame read as the zeros of the
// zero-filled copy).
ModuleTelemetry DecodeModuleTelemetry(const protocol::Frame& frame) noexcept;

// The payload of a 0x83 response (status byte 0 first, 97 bytes), for the virtual module
// and tests.
std::array<std::uint8_t, 97> EncodeModuleTelemetry(const ModuleTelemetry& t) noexcept;

}  // namespace qor::telemetry
