// What the record stores hold, read back for tests: the lines of a CSV file and the rows of
// a database table; and a telemetry record with values at the edges of every field type.
#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <climits>

#include "support/frames.h"
#include "telemetry/module_telemetry.h"

namespace qor::test {

// Lines (CR LF) of a file, the header included; -1 when the file cannot be read.
inline int CsvLineCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(file.readAll().count("\r\n"));
}

// Rows of a table of an SQLite file; -1 when it cannot be read.
inline int TableRowCount(const QString& databasePath, const QString& table) {
    const QString connection = QStringLiteral("test.rows");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// Values at the edges of every field type: negative signed fields, 0xFFFF cells and words
// with bit 31 set.
inline telemetry::ModuleTelemetry EdgeTelemetry() {
    telemetry::ModuleTelemetry t;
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

// A 0x83 telemetry answer carrying t.
inline Bytes TelemetryFrame(std::uint8_t address, const telemetry::ModuleTelemetry& t) {
    const auto payload = telemetry::EncodeModuleTelemetry(t);
    return ResponseFrame(address, 0x83, payload);
}

}  // namespace qor::test
