// The calibration (K/B) block. The module keeps it in its long form, 66 bytes; a module of
// the short form sends and takes 58: bytes 0..41, then the eight temperature K, without the
// small-current segment (SK/SB, bytes 42..49 of the long form). The 0x87 answer carries
// either form after the status byte (L = 71 or 63); the 0x08 write sends one as its payload
// (74 or 66 bytes in all). K values are uint16 in units of 1/10000, B values int16 in mA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/field_table.h"
#include "protocol/value_description.h"

namespace qor::bms {

inline constexpr std::size_t kKbBlockLongSize = 66;
inline constexpr std::size_t kKbBlockShortSize = 58;
inline constexpr std::size_t kVoltageKCount = 17;     // pack voltage, then cells 1..16
inline constexpr std::size_t kTemperatureKCount = 8;  // one per temperature input
inline constexpr std::uint16_t kUnitK = 10000;        // K of gain 1.0

enum class KbForm : std::uint8_t { Long, Short };

// One current direction. B is kept wider than the line's int16 so that a value typed for a
// write or a .kb file stays what it was typed as; the block on the line carries its low 16
// bits.
struct CurrentKb {
    std::uint16_t k = 0;
    std::int32_t b = 0;
    std::uint16_t sk = 0;  // small-current segment: long form only
    std::int32_t sb = 0;

    bool operator==(const CurrentKb&) const = default;
};

struct KbBlock {
    std::array<std::uint16_t, kVoltageKCount> voltageK{};
    CurrentKb charge;
    CurrentKb discharge;
    std::array<std::uint16_t, kTemperatureKCount> temperatureK{};

    bool operator==(const KbBlock&) const = default;
};

constexpr std::size_t KbBlockSize(KbForm form) noexcept {
    return form == KbForm::Long ? kKbBlockLongSize : kKbBlockShortSize;
}

// The form an 0x87 answer of length L carries; nullopt for any L but 71 and 63.
std::optional<KbForm> KbFormOfLength(std::uint16_t length) noexcept;

// The layout of a form: rows PackK, CellK1..CellK16, ChargeK, ChargeB, DischargeK,
// DischargeB, (long form: ChargeSK, ChargeSB, DischargeSK, DischargeSB,) TempK1..TempK8,
// offsets from the block's first byte.
std::span<const protocol::Field<KbBlock>> KbFields(KbForm form) noexcept;

// The values of a form as the page "    校准模块    " shows the block read from the module, one
// per row of KbFields(form), keyed by the row's name: the read K of each voltage (caption
// "上传 K 值", within the row "PACK  电  压", "第【1】节电芯" ...), the read K, B (, SK, SB) of
// each current (caption "上传K" ..., within the column "充电电流" or "放电电流") and the
// temperature K ("温度 K：", within "第【1】个温度" ...). K unsigned, B signed; no unit, as
// on the page.
std::span<const protocol::ValueDescription<KbBlock>> KbDescriptions(KbForm form) noexcept;

// The block in a form, every value as its low 16 bits.
std::vector<std::uint8_t> EncodeKbBlock(const KbBlock& block, KbForm form);

// The block of a form at `at` of `bytes`; the short form leaves SK and SB at 0.
protocol::Decoded<KbBlock> DecodeKbBlock(std::span<const std::uint8_t> bytes, KbForm form,
                                         std::size_t at = 0) noexcept;

// Takes a block of either form, told apart by its size, into `block`; the short form leaves
// SK and SB as they were. False, and `block` unchanged, for any other size.
bool MergeKbBlock(std::span<const std::uint8_t> bytes, KbBlock& block) noexcept;

// The 0x87 answer: the block in the form its L announces (long for any L but 63).
struct KbReading {
    KbForm form = KbForm::Long;
    KbBlock block;
};
protocol::Decoded<KbReading> DecodeKbAnswer(const protocol::Frame& frame) noexcept;
inline constexpr protocol::AnswerBinding<KbReading> kKbAnswer{protocol::code::kKbAck,
                                                              DecodeKbAnswer};

// The whole 0x08 write request to `address`: 74 bytes for the long form, 66 for the short.
std::vector<std::uint8_t> BuildKbWriteRequest(std::uint8_t address, const KbBlock& block,
                                              KbForm form);

}  // namespace qor::bms
