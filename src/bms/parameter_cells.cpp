/*
 * Converts between the parameter values and their cell texts; both directions walk
 * kBmsParameterSet and put parameter number n at array index n − 1.
 */
#include "bms/parameter_cells.h"

#include "common/ini_file.h"

namespace qor::bms {

std::array<QString, kParameterCount> ParameterTexts(const ParameterValues& values) {
    std::array<QString, kParameterCount> texts;
    for (const BmsParameter& p : kBmsParameterSet)
        texts[p.number - 1] = QString::number(values[p.number - 1]);
    return texts;
}

ParameterTextsRead ReadParameterTexts(std::span<const QString, kParameterCount> texts) {
    ParameterValues values{};
    for (const BmsParameter& p : kBmsParameterSet) {
        const auto v = common::ParseInteger(texts[p.number - 1]);
        // The first failure wins: later texts are not read, and values stays empty, so no partial
        // set is returned.
        if (!v) return {std::nullopt, p.number};
        values[p.number - 1] = *v;
    }
    return {values, 0};
}

}  // namespace qor::bms
