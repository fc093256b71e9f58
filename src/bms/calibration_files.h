// The text files of calibration and parameter sets: one line of decimal integers, each
// followed by a tab (the last one too), ended by CR LF.
//
// .kb: the calibration values in block order without a marker of its layout: pack K, cell
// K 1..16, charge K, charge B, discharge K, discharge B, in the long layout then charge SK,
// SB and discharge SK, SB, and last temperature K 1..4 (29 values long, 25 short). K values
// are written as their signed 16-bit reading (40000 as -25536), B values as 32-bit integers.
// .bms: the 48 protection parameters in parameter-number order.
//
// Reading takes whitespace-separated tokens; each expected token must be an optional sign
// and decimal digits within its type: -32768..65535 for a K (kept as its low 16 bits, so
// -25536 reads back as 40000), 32 bits for a B and for a parameter. Anything after the
// expected values is ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bms/kb_block.h"
#include "bms/parameter_block.h"

namespace qor::bms {

// The largest .kb or .bms file read: one line of at most 48 numbers is under 600 bytes; the
// rest leaves room for what an editor adds.
inline constexpr long long kCalibrationFileLimit = 64 * 1024;

inline constexpr std::size_t kKbFileLongCount = 29;
inline constexpr std::size_t kKbFileShortCount = 25;
inline constexpr std::size_t kKbFileTemperatureCount = 4;

constexpr std::size_t KbFileCount(KbForm form) noexcept {
    return form == KbForm::Long ? kKbFileLongCount : kKbFileShortCount;
}

// The values a file of `layout` holds, described as `read kb` shows them: the first
// KbFileCount(layout) rows of KbDescriptions(layout), temperature K 1..4 last.
std::span<const protocol::ValueDescription<KbBlock>> KbFileDescriptions(KbForm layout) noexcept;

// The line of a calibration set; temperature K 5..8 are not written.
std::string EncodeKbFile(const KbBlock& values, KbForm layout);
// The values of `layout`; what the layout does not carry stays 0. nullopt when a value is
// missing, is not a number or does not fit its type.
std::optional<KbBlock> ParseKbFile(std::string_view text, KbForm layout);

std::string EncodeBmsFile(const ParameterValues& values);
std::optional<ParameterValues> ParseBmsFile(std::string_view text);

}  // namespace qor::bms
