// Defaults from BMSAdjust.ini: the parameter sets of both editions (sections "3UPara" and
// "BMSPara", keys Num1..Num48, default 3000) and the measured currents that pre-fill the
// calibration points (sections "3UCurrentAdjust", keys Charge1..11 and DisCharge1..11,
// default 10, and "BMSCurrentAdjust", keys 1..6, default 5). A missing file or key gives
// the default; nothing is reported.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "bms/parameter_block.h"
#include "common/ini_file.h"

namespace qor::bms {

inline constexpr qint32 kParameterDefault = 3000;
inline constexpr std::size_t kLongPointCount = 6;   // points of the long block's grid
inline constexpr std::size_t kShortPointCount = 5;  // points of the short block's grid

// `standard3U` chooses the standard 3U edition's section, otherwise the discrete BMS one.
ParameterValues LoadParameterDefaults(bool standard3U, const common::IniFile& ini);
ParameterValues LoadParameterDefaults(bool standard3U, const QString& iniPath);

// Measured currents of each point, charge and discharge.
struct CurrentPointDefaults {
    std::array<qint32, kLongPointCount> charge{};
    std::array<qint32, kLongPointCount> discharge{};
    // Standard 3U only (keys 7..11): the short block's points. The discrete BMS edition
    // leaves them alone.
    std::optional<std::array<qint32, kShortPointCount>> shortCharge;
    std::optional<std::array<qint32, kShortPointCount>> shortDischarge;
};
CurrentPointDefaults LoadCurrentDefaults(bool standard3U, const common::IniFile& ini);
CurrentPointDefaults LoadCurrentDefaults(bool standard3U, const QString& iniPath);

}  // namespace qor::bms
