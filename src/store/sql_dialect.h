// Tables as the store describes them, and everything that only one database engine
// understands. The insert itself is plain SQL shared by every engine.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor::store {

// How long a connection to an SQLite file waits for another connection's lock, and how long a
// statement refused as busy is tried again (database_connection.h). The forwarder holds
// Data.db's write lock for one small update per batch (it reads the batch without it), so
// this is seconds of room.
inline constexpr int kBusyTimeoutMs = 5000;
// How long a server may take to accept a connection (libpq's connect_timeout, whole seconds).
inline constexpr int kServerConnectTimeoutMs = 5000;

// What a column holds; each dialect names its own type for it.
enum class ColumnKind {
    Integer,          // whole numbers of 64 bits, so unsigned 32-bit words stay exact
    LocalTimestamp,   // set by the database to the local date and time of the insert
    Text,             // a string given by the writer
    Timestamp,        // a point in time given by the writer
    ServerTimestamp,  // set by the database to the time of the insert
    RowId,            // a key the database numbers itself, never reused
};

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Integer;
};

struct TableDescription {
    QString name;
    QList<Column> columns;       // in table order
    QStringList uniqueKey = {};  // columns whose values no two rows share; empty: none

    // The columns an insert binds, in table order: all but those the database fills.
    QStringList insertColumns() const;
    // The column of that name, or nullptr.
    const Column* column(const QString& columnName) const;
};

struct SqlDialect {
    QString driver;          // QtSql driver name, e.g. "QSQLITE"
    QString connectOptions;  // always given when opening
    QString readOnlyOption;  // connect option for read-only opening; empty when none
    QStringList setup;       // statements run once after opening (journal mode, ...)
    QString beginWrite;      // starts a transaction that will write, taking the write lock
    bool fileBased = false;  // the database is a file whose folder is made when missing
    QString integerType;
    QString localTimestampType;
    QString textType;
    QString timestampType;
    QString serverTimestampType;
    QString rowIdType;
    // Table and column names are folded to lower case by the engine (unquoted names).
    bool foldsNames = false;
    // Appended to an insert so that a row whose unique key is taken is skipped; %1 is the
    // comma-separated key.
    QString skipDuplicatesClause;
    // A statement with one bound value, the table name, that lists the table's columns as
    // (name, type) rows in table order; no rows when the table does not exist.
    QString columnsQuery;
    // An expression for column %2 of the row of table %1 that this connection inserted last
    // (used inside the next insert); empty when the engine has none.
    QString lastInsertedColumn;

    // CREATE TABLE IF NOT EXISTS <name> (<column> <type>, ..., UNIQUE (<key>))
    QString createTable(const TableDescription& table) const;
    // The type this dialect gives a kind of column, as it is written in CREATE TABLE.
    QString typeOf(ColumnKind kind) const;
    // The type name the columns query reports for a column of this kind (lower case).
    QString reportedTypeOf(ColumnKind kind) const;
    // InsertStatement() followed by the clause that skips duplicates of the unique key.
    QString insertSkippingDuplicates(const TableDescription& table) const;
};

// SQLite: a local timestamp column defaults to the local date and time, integers are
// INTEGER (64-bit), WAL journal with synchronous=NORMAL.
const SqlDialect& SqliteDialect();

// PostgreSQL (QPSQL): BIGINT integers, timestamptz for points in time, lower-case names,
// ON CONFLICT DO NOTHING for duplicates.
const SqlDialect& PostgresDialect();

// The dialect for a QtSql driver name; nullptr for a driver the store does not speak.
const SqlDialect* DialectFor(const QString& driver);

// "INSERT INTO <name> (<insert columns>) VALUES (?, ..., ?)"
QString InsertStatement(const TableDescription& table);

}  // namespace qor::store
