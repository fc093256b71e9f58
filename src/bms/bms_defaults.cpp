/*
 * Reads the parameter defaults and the calibration-current defaults from an ini file, choosing the
 * section by edition. Every key falls back to a fixed default, so a missing file yields nothing
 * but defaults.
 */
#include "bms/bms_defaults.h"

namespace qor::bms {

namespace {

common::IniFile Loaded(const QString& path) {
    common::IniFile ini(path);
    ini.load();  // a missing or unreadable file reads as empty
    return ini;
}

// Builds keys such as "Num12" or "DisCharge3" from a word and a number counted from 1.
QString Key(const char* word, std::size_t n) {
    return QLatin1String(word) + QString::number(n);
}

}  // namespace

ParameterValues LoadParameterDefaults(bool standard3U, const common::IniFile& ini) {
    const QString section = standard3U ? QStringLiteral("3UPara") : QStringLiteral("BMSPara");
    ParameterValues values{};
    for (const BmsParameter& p : kBmsParameterSet)
        values[p.number - 1] = ini.readInteger(section, Key("Num", p.number), kParameterDefault);
    return values;
}

ParameterValues LoadParameterDefaults(bool standard3U, const QString& iniPath) {
    return LoadParameterDefaults(standard3U, Loaded(iniPath));
}

CurrentPointDefaults LoadCurrentDefaults(bool standard3U, const common::IniFile& ini) {
    const QString section =
        standard3U ? QStringLiteral("3UCurrentAdjust") : QStringLiteral("BMSCurrentAdjust");
    // One fallback covers both the long and the short points of an edition.
    const qint32 fallback = standard3U ? 10 : 5;
    CurrentPointDefaults d;
    for (std::size_t p = 0; p < kLongPointCount; ++p) {
        d.charge[p] = ini.readInteger(section, Key("Charge", p + 1), fallback);
        d.discharge[p] = ini.readInteger(section, Key("DisCharge", p + 1), fallback);
    }
    if (standard3U) {
        std::array<qint32, kShortPointCount> charge{};
        std::array<qint32, kShortPointCount> discharge{};
        for (std::size_t p = 0; p < kShortPointCount; ++p) {
            const std::size_t n = kLongPointCount + 1 + p;  // keys 7..11
            charge[p] = ini.readInteger(section, Key("Charge", n), fallback);
            discharge[p] = ini.readInteger(section, Key("DisCharge", n), fallback);
        }
        // The short points are read into local arrays and assigned whole, so the optionals are set
        // only for the standard 3U edition.
        d.shortCharge = charge;
        d.shortDischarge = discharge;
    }
    return d;
}

CurrentPointDefaults LoadCurrentDefaults(bool standard3U, const QString& iniPath) {
    return LoadCurrentDefaults(standard3U, Loaded(iniPath));
}

}  // namespace qor::bms
