// The 0x83 telemetry record: its layout in the response frame, the decoded type, the text
// form of every value and the text of a module's own 0x94 message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"
#include "protocol/frame.h"
#include "protocol/tables.h"

namespace qor::telemetry {

inline constexpr std::uint8_t kTelemetryResponse = protocol::code::kTelemetryAck;
inline constexpr std::uint16_t kTelemetryLength = protocol::length::kTelemetry;  // frame: 105
inline constexpr std::uint8_t kModuleMessageResponse = protocol::code::kModuleMessage;

struct ModuleTelemetry {
    std::int32_t PACK = 0;              // mV
    std::int32_t BATT = 0;              // mV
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
// The same record with the read report: inFrame is false when the frame ends before the
// record does (the missing fields are the zeros above).
protocol::Decoded<ModuleTelemetry> DecodeModuleTelemetryChecked(
    const protocol::Frame& frame) noexcept;

inline constexpr protocol::AnswerBinding<ModuleTelemetry> kTelemetryAnswer{
    kTelemetryResponse, DecodeModuleTelemetryChecked};

// The payload of a 0x83 response (status byte 0 first, 97 bytes), for the virtual module
// and tests.
std::array<std::uint8_t, 97> EncodeModuleTelemetry(const ModuleTelemetry& t) noexcept;

// Number of values in a record, in column order PACK, BATT, V1..V16, I, T1..T8, Others,
// Alarm, Protection, Fail, Balance, BattState, SOC, SOCHealth, DiscTimes, TotalDiscSOC.
inline constexpr std::size_t kTelemetryValueCount = 37;

// The 37 values as decimal text in column order: PACK, BATT, I and T signed; V, BattState
// and SOC unsigned 16-bit; the words and counters unsigned 32-bit (bit 31 set prints above
// 2147483647). The grids, the CSV line and the database row all use these.
std::array<std::string, kTelemetryValueCount> TelemetryTexts(const ModuleTelemetry& t);

// "YYYY-MM-DD HH-MM-SS" of a broken-down local time, e.g. "2014-12-26 13-45-10".
std::string RecordTimeText(const std::tm& local);
// RecordTimeText of the current local time.
std::string RecordTimeNow();

// Longest text taken from one 0x94 message.
inline constexpr std::size_t kModuleMessageMaxBytes = 1999;

// The text bytes of a 0x94 message as the module sent them (GBK, not converted): from
// offset 8 on, L - 5 of them (none when L < 5), ending before the first zero byte, at most
// 1999. Never reads outside the frame copy.
std::string ModuleMessageBytes(const protocol::Frame& frame);
// ModuleMessageBytes as the 0x94 answer's value; any length is complete.
protocol::Decoded<std::string> DecodeModuleMessage(const protocol::Frame& frame);
inline constexpr protocol::AnswerBinding<std::string> kModuleMessageAnswer{kModuleMessageResponse,
                                                                           DecodeModuleMessage};

}  // namespace qor::telemetry
