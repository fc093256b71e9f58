// Everything the store says that only one database engine understands. The insert itself
// and the column order are plain SQL shared by every engine.
#pragma once

#include <QString>
#include <QStringList>

namespace qor::store {

struct SqlDialect {
    QString driver;          // QtSql driver name, e.g. "QSQLITE"
    QString connectOptions;  // always given when opening
    QString readOnlyOption;  // connect option for read-only opening; empty when none
    QStringList setup;       // statements run once after opening (journal mode, ...)
    QString createTable;     // CREATE TABLE IF NOT EXISTS NoModule (...)
};

// SQLite: RecordTime defaults to the local date and time, the 37 values are INTEGER (64-bit),
// WAL journal with synchronous=NORMAL.
const SqlDialect& SqliteDialect();

// "INSERT INTO NoModule (PACK, ..., TotalDiscSOC) VALUES (?, ..., ?)": 37 bound values.
QString TelemetryInsertStatement();

}  // namespace qor::store
