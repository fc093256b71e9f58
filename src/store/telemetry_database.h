// The NoModule table: one row per decoded telemetry record, through QtSql.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "store/sql_dialect.h"
#include "telemetry/module_telemetry.h"

namespace qor::store {

// One database connection of its own (a unique connection name per object), opened on the
// first insert, with the insert statement prepared once and reused. The database file, its
// folder and the table are created when missing. After a failure the connection is closed,
// so the next insert starts afresh (the file may have been repaired meanwhile).
class TelemetryDatabase {
  public:
    struct Options {
        bool readOnly = false;  // open without write access (inserts then fail)
    };

    // SQLite file <dataDir>/DataAccess/Data.db.
    explicit TelemetryDatabase(const QString& dataDir);
    TelemetryDatabase(const QString& dataDir, Options options);
    ~TelemetryDatabase();

    TelemetryDatabase(const TelemetryDatabase&) = delete;
    TelemetryDatabase& operator=(const TelemetryDatabase&) = delete;

    // Inserts one row (RecordTime is set by the database to the local date and time). Empty
    // on success, otherwise the database's own error text for the status line and the
    // result log.
    QString InsertTelemetryRow(const telemetry::ModuleTelemetry& t);

    QString databasePath() const { return path_; }
    QString connectionName() const { return connectionName_; }
    bool isOpen() const;

  private:
    QString open();
    void close();

    const SqlDialect& dialect_;
    QString path_;
    QString connectionName_;
    Options options_;
    std::unique_ptr<QSqlQuery> insert_;
};

// <dataDir>/DataAccess/Data.db
QString TelemetryDatabasePath(const QString& dataDir);

}  // namespace qor::store
