// Every command code of the bus, named once. A request carries its code with bit 7 clear;
// the module answers with the same code with bit 7 set (Response(kTelemetry) == 0x83). A
// received frame is routed by its effective code, the received code with bit 7 set, so a
// frame that came back without bit 7 stands for the response it would be.
#pragma once

#include <cstdint>

namespace qor::protocol::code {

inline constexpr std::uint8_t kResponseBit = 0x80;

// The response the module sends to `request`.
constexpr std::uint8_t Response(std::uint8_t request) noexcept {
    return static_cast<std::uint8_t>(request | kResponseBit);
}
// The code a received frame is routed by.
constexpr std::uint8_t Effective(std::uint8_t received) noexcept {
    return static_cast<std::uint8_t>(received | kResponseBit);
}
// The request a response code answers.
constexpr std::uint8_t RequestOf(std::uint8_t response) noexcept {
    return static_cast<std::uint8_t>(response & 0x7F);
}

// Requests, in code order.
inline constexpr std::uint8_t kLogin = 0x01;
inline constexpr std::uint8_t kLogout = 0x02;
inline constexpr std::uint8_t kTelemetry = 0x03;
inline constexpr std::uint8_t kAdc = 0x04;
inline constexpr std::uint8_t kIoState = 0x05;
inline constexpr std::uint8_t kVersion = 0x06;
inline constexpr std::uint8_t kReadKb = 0x07;
inline constexpr std::uint8_t kWriteKb = 0x08;
inline constexpr std::uint8_t kWriteParameters = 0x09;
inline constexpr std::uint8_t kChargeOn = 0x0A;
inline constexpr std::uint8_t kChargeOff = 0x0B;
inline constexpr std::uint8_t kDischargeOn = 0x0C;
inline constexpr std::uint8_t kDischargeOff = 0x0D;
inline constexpr std::uint8_t kExitHistory = 0x0E;
inline constexpr std::uint8_t kWriteRunHistory = 0x0F;
inline constexpr std::uint8_t kReadSerial = 0x10;
inline constexpr std::uint8_t kWriteSerial = 0x11;
inline constexpr std::uint8_t kTelemetryBySerial = 0x12;
inline constexpr std::uint8_t kWriteLife = 0x13;
inline constexpr std::uint8_t kReadParameters = 0x15;
inline constexpr std::uint8_t kReadProgramKind = 0x17;
inline constexpr std::uint8_t kWriteProgramKind = 0x18;
inline constexpr std::uint8_t kReadHistory = 0x19;
inline constexpr std::uint8_t kEraseHistory = 0x1A;
inline constexpr std::uint8_t kSetClock = 0x20;
inline constexpr std::uint8_t kReadAutoRecords = 0x21;
inline constexpr std::uint8_t kEraseAutoRecords = 0x22;
inline constexpr std::uint8_t kBuzzerOn = 0x23;
inline constexpr std::uint8_t kBuzzerOff = 0x24;
inline constexpr std::uint8_t kReadDelays = 0x25;
inline constexpr std::uint8_t kWriteDelays = 0x26;
inline constexpr std::uint8_t kCurrentLimitOn = 0x27;
inline constexpr std::uint8_t kCurrentLimitOff = 0x28;
inline constexpr std::uint8_t kReadClock = 0x29;
inline constexpr std::uint8_t kAutoQueryState = 0x2A;
inline constexpr std::uint8_t kAutoQueryStop = 0x2B;
inline constexpr std::uint8_t kAutoQueryStart = 0x2C;
inline constexpr std::uint8_t kReadRecentHistory = 0x2D;
inline constexpr std::uint8_t kProtectionDisableState = 0x2E;
inline constexpr std::uint8_t kWriteProtectionDisable = 0x2F;
inline constexpr std::uint8_t kWriteRatedCapacity = 0x32;
inline constexpr std::uint8_t kReadRatedCapacity = 0x33;
inline constexpr std::uint8_t kWriteCurrentLimitLevel = 0x35;

// Responses without a request of their own.
inline constexpr std::uint8_t kAutoSent = 0x80;       // automatic upload (name only)
inline constexpr std::uint8_t kModuleMessage = 0x94;  // a text the module sends by itself

// LastCommandCode while a module's own 0x94 message is dispatched: the result line stays
// quiet for it.
inline constexpr std::uint8_t kMessageInDispatch = 0x14;

// Response codes the session and the tools name directly.
inline constexpr std::uint8_t kLoginAck = Response(kLogin);                      // 0x81
inline constexpr std::uint8_t kLogoutAck = Response(kLogout);                    // 0x82
inline constexpr std::uint8_t kTelemetryAck = Response(kTelemetry);              // 0x83
inline constexpr std::uint8_t kKbAck = Response(kReadKb);                        // 0x87
inline constexpr std::uint8_t kParametersAck = Response(kReadParameters);        // 0x95
inline constexpr std::uint8_t kHistoryAck = Response(kReadHistory);              // 0x99
inline constexpr std::uint8_t kRecentHistoryAck = Response(kReadRecentHistory);  // 0xAD

static_assert(RequestOf(kModuleMessage) == kMessageInDispatch);

}  // namespace qor::protocol::code
