// Rows into one table of a database, through QtSql.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

#include "store/outbox.h"
#include "store/sql_dialect.h"

namespace qor::store {

struct DbError;

// The database's own text of an error, else Qt's, never empty.
QString ErrorText(const QSqlError& error);

// Which database to open: the QtSql driver and where its data lives.
struct Connection {
    QString driver = QStringLiteral("QSQLITE");
    QString database;  // the file path for SQLite; the database name on a server
    QString host;      // a server's host name; empty for SQLite
    int port = -1;     // -1: the driver's default
    QString user;
    QString password;
    bool readOnly = false;  // open without write access (inserts then fail)
};

// The SQLite file at `path`.
Connection SqliteFile(QString path, bool readOnly = false);

// <dataDir>/DataAccess/Data.db, the tool's own database file, and its connection.
QString DataDbPath(const QString& dataDir);
Connection DataDbConnection(const QString& dataDir);

// One database connection of its own (a unique connection name per object, opened by
// OpenDatabase on the first insert), with the insert statement prepared once and reused. A
// write that meets a busy database is tried again for up to kBusyTimeoutMs
// (database_connection.h), so another connection holding the file never costs a row. The database
// file, its folder and the table are created when missing. After a failure the connection is
// closed, so the next insert starts afresh (the file may have been repaired meanwhile).
class SqlTableWriter {
  public:
    SqlTableWriter(Connection connection, TableDescription table);
    ~SqlTableWriter();

    SqlTableWriter(const SqlTableWriter&) = delete;
    SqlTableWriter& operator=(const SqlTableWriter&) = delete;

    // Inserts one row: `values` are bound in the order of table().insertColumns() (columns
    // the database fills itself are left out). Empty on success, otherwise the database's
    // own error text.
    QString insert(const QVariantList& values);

    // Several rows in one transaction (with their Outbox rows when enabled): all or none.
    QString insertRows(const QList<QVariantList>& rows);

    // From now on every row goes into the table together with an Outbox row (kind: the
    // table's name, payload: the values, with these tags) in one transaction: both or
    // neither. The Outbox table is created when missing.
    void enableOutbox(OutboxTags tags);
    void setOutboxTags(OutboxTags tags) { tags_ = std::move(tags); }
    bool outboxEnabled() const { return outbox_; }

    const Connection& connection() const { return connection_; }
    const TableDescription& table() const { return table_; }
    QString connectionName() const { return connectionName_; }
    bool isOpen() const;
    // Whether the last failed insert met only another connection's lock for kBusyTimeoutMs
    // (so the same rows can be written once the lock goes).
    bool lastFailureBusy() const { return lastFailureBusy_; }

  private:
    DbError open();
    void close();
    DbError prepareOutbox(QSqlDatabase& db, const SqlDialect& dialect);
    // The rows (in one transaction when `transaction`), tried again while the database is
    // only busy; empty on success, else the database's text.
    QString write(const QList<QVariantList>& rows, bool transaction);
    DbError tryWrite(const QList<QVariantList>& rows, bool transaction);
    DbError insertWithOutboxRow(const QVariantList& values);
    // A row that does not fit the table is the caller's fault, not the database's: it is
    // refused before the connection is touched.
    QString rowSizeError(const QVariantList& values) const;
    // Logs the failure and closes the connection; returns `error`.
    QString failed(const QString& error);

    Connection connection_;
    TableDescription table_;
    qsizetype valueCount_;
    QString connectionName_;
    std::unique_ptr<QSqlQuery> insert_;
    bool outbox_ = false;
    OutboxTags tags_;
    std::unique_ptr<QSqlQuery> outboxInsert_;
    std::unique_ptr<QSqlQuery> begin_;
    std::unique_ptr<QSqlQuery> commit_;
    bool lastFailureBusy_ = false;
};

}  // namespace qor::store
