// The module's serial-number field: 20 bytes on the line in both directions (the 0x11 write's
// payload, the 0x90 answer after its status byte). Text bytes from the first byte on, zero
// bytes behind them; a field that is full keeps its last byte zero when written, so at most
// 19 bytes of text go out. Read back, the text ends at the first zero byte or after 20 bytes.
// Standard library only: the virtual module uses it too.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/answer.h"
#include "protocol/command_table.h"

namespace qor::serial_numbers {

inline constexpr std::size_t kSerialFieldSize = 20;
using SerialField = std::array<std::uint8_t, kSerialFieldSize>;
static_assert(protocol::RequestLength(protocol::code::kWriteSerial) == 4 + kSerialFieldSize);
static_assert(protocol::length::kSerialNumber == 5 + kSerialFieldSize);

// The field written for these text bytes (GBK): cut to 19 bytes when 20 or more.
inline SerialField EncodeSerialField(std::string_view textBytes) noexcept {
    SerialField field{};
    const std::size_t n = std::min(textBytes.size(), kSerialFieldSize);
    std::copy_n(textBytes.begin(), n, field.begin());
    if (textBytes.size() >= kSerialFieldSize) field.back() = 0;
    return field;
}

// The text bytes of a field read back: up to the first zero byte, at most 20 bytes (fewer
// when `field` is shorter).
inline std::string SerialFieldText(std::span<const std::uint8_t> field) {
    const auto bytes = field.first(std::min(field.size(), kSerialFieldSize));
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

// The 0x90 answer: the field behind the status byte.
inline protocol::Decoded<SerialField> DecodeSerialAnswer(const protocol::Frame& frame) noexcept {
    protocol::Decoded<SerialField> d;
    const auto bytes = frame.bytes.subspan(protocol::kAnswerPayloadOffset, kSerialFieldSize);
    std::copy(bytes.begin(), bytes.end(), d.value.begin());
    d.inFrame = frame.size > protocol::kAnswerPayloadOffset + kSerialFieldSize;
    return d;
}
inline constexpr protocol::AnswerBinding<SerialField> kSerialNumberAnswer{
    protocol::code::Response(protocol::code::kReadSerial), DecodeSerialAnswer};

}  // namespace qor::serial_numbers
