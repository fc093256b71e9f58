// The parameter grids' texts and the set: the decimal text of each value, and the strict
// read of 48 cell texts (a .bms save refuses a cell that is not an integer before it opens
// the file).
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <span>

#include "bms/parameter_block.h"

namespace qor::bms {

// Decimal texts in parameter-number order.
std::array<QString, kParameterCount> ParameterTexts(const ParameterValues& values);

struct ParameterTextsRead {
    std::optional<ParameterValues> values;
    std::size_t firstBadNumber = 0;  // 1..48 when `values` is empty
};
// Every text read as an integer (blanks before the number, a sign, decimal or hex digits,
// 32 bits); the first one that is not gives its parameter number.
ParameterTextsRead ReadParameterTexts(std::span<const QString, kParameterCount> texts);

}  // namespace qor::bms
