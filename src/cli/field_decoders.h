// Decoded fields of a received frame, by response code: a registry that each feature fills
// with its rows, used by `qorbms decode` and by the fuzz target.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/frame.h"

namespace qor::cli {

struct DecodedField {
    std::string name;
    std::variant<std::int64_t, std::string> value;  // strings are UTF-8
};

// Appends the named fields of a frame.
using FieldDecoder = void (*)(const protocol::Frame&, std::vector<DecodedField>&);

// One decoder per effective code (bit 7 set); a frame whose code lacks bit 7 is decoded as
// the response it stands for, as the dispatch does.
class FieldDecoderRegistry {
  public:
    // Registers `decoder` for this effective code; registering again replaces it.
    void add(std::uint8_t effectiveCode, FieldDecoder decoder) noexcept;
    FieldDecoder find(std::uint8_t code) const noexcept;
    // Appends the fields of `frame` when a decoder exists for its code; false when none.
    bool decode(const protocol::Frame& frame, std::vector<DecodedField>& out) const;

  private:
    std::array<FieldDecoder, 128> decoders_{};  // by effective code - 0x80
};

// The telemetry record (0x83) and the module's text message (0x94).
void RegisterTelemetryDecoders(FieldDecoderRegistry& registry);

// ADC values (0x84), version (0x86, with its texts in the long form), calibration block
// (0x87, long or short by its length: PackK, CellK1..16, ChargeK, ChargeB, ...), parameters
// (0x95, P1..P48), over-current delays (0xA5), module clock (0xA9), rated capacity (0xB3).
void RegisterBmsDecoders(FieldDecoderRegistry& registry);
// The serial number (0x90), up to its first zero byte.
void RegisterSerialNumberDecoders(FieldDecoderRegistry& registry);
// Run history (0x8E, with the exit reason's text) and record batches (0x99, 0xAD, 0xA1): T, D, n,
// then each record in the frame as "r1.V1" ...
void RegisterRecordDecoders(FieldDecoderRegistry& registry);

// The rows `qorbms decode` prints: telemetry, module message, the 48 parameters (0x95), the
// calibration block (0x87), ADC counts (0x84), version (0x86), over-current delays (0xA5),
// module clock (0xA9), rated capacity (0xB3), run history (0x8E), serial number (0x90) and the
// record batches (0x99, 0xAD, 0xA1).
const FieldDecoderRegistry& ToolDecoders();

// ToolDecoders().decode(frame, out).
bool DecodeFields(const protocol::Frame& frame, std::vector<DecodedField>& out);

}  // namespace qor::cli
