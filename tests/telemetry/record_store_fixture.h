// Shared records and paths of the NoModule.csv and NoModule table tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <climits>

#include "support/test_dirs.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry::testing {

// Values at the edges of every field type: negative signed fields, 0xFFFF cells and words
// with bit 31 set.
inline ModuleTelemetry EdgeRecord() {
    ModuleTelemetry t;
    t.PACK = 52000;
    t.BATT = INT32_MIN;
    for (std::size_t k = 0; k < 16; ++k) t.V[k] = static_cast<std::uint16_t>(3300 + k);
    t.V[15] = 65535;
    t.I = -1500;
    for (std::size_t k = 0; k < 8; ++k) t.T[k] = static_cast<std::int16_t>(20 + k);
    t.T[0] = -10;
    t.Others = 0x1F;
    t.Alarm = 0x80000000u;
    t.Protection = 1;
    t.Fail = 0;
    t.Balance = 0xFFFFFFFFu;
    t.BattState = 2;
    t.SOC = 87;
    t.SOCHealth = 99;
    t.DiscTimes = 12;
    t.TotalDiscSOC = 4294967295u;
    return t;
}

inline QString FreshDataDir() {
    return QString::fromStdString(qor::test::FreshDir("data").string());
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace qor::telemetry::testing
