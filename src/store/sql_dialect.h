// Tables as the store describes them, and everything that only one database engine
// understands. The insert itself is plain SQL shared by every engine.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor::store {

// What a column holds; each dialect names its own type for it.
enum class ColumnKind {
    Integer,         // whole numbers of 64 bits, so unsigned 32-bit words stay exact
    LocalTimestamp,  // set by the database to the local date and time of the insert
};

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::Integer;
};

struct TableDescription {
    QString name;
    QList<Column> columns;  // in table order

    // The columns an insert binds, in table order: all but those the database fills.
    QStringList insertColumns() const;
};

struct SqlDialect {
    QString driver;          // QtSql driver name, e.g. "QSQLITE"
    QString connectOptions;  // always given when opening
    QString readOnlyOption;  // connect option for read-only opening; empty when none
    QStringList setup;       // statements run once after opening (journal mode, ...)
    bool fileBased = false;  // the database is a file whose folder is made when missing
    QString integerType;
    QString localTimestampType;

    // CREATE TABLE IF NOT EXISTS <name> (<column> <type>, ...)
    QString createTable(const TableDescription& table) const;
};

// SQLite: a local timestamp column defaults to the local date and time, integers are
// INTEGER (64-bit), WAL journal with synchronous=NORMAL.
const SqlDialect& SqliteDialect();

// The dialect for a QtSql driver name; nullptr for a driver the store does not speak.
const SqlDialect* DialectFor(const QString& driver);

// "INSERT INTO <name> (<insert columns>) VALUES (?, ..., ?)"
QString InsertStatement(const TableDescription& table);

}  // namespace qor::store
