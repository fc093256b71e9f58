// Every database connection of the store is opened here: Data.db for the table writers, the
// forwarder and the trend replay, and the forwarder's server.
//
// Several connections of one process share Data.db (the writers on the GUI thread, the
// forwarder on its own). SQLite makes a connection wait for another's lock only while the
// busy time-out runs, and in a few cases not at all: a connection that holds a read lock and
// asks for the write lock (a deferred transaction that starts writing, or the switch of a new
// file to WAL, which reads the header first) is refused at once with SQLITE_BUSY, because
// waiting could deadlock. So: every connection waits kBusyTimeoutMs (sql_dialect.h), write
// transactions start with BEGIN IMMEDIATE (the write lock first), and a statement refused as busy
// is run again until the same time has passed.
#pragma once

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "store/sql_table_writer.h"

namespace qor::store {

// A failure: the database's own text, and whether it only met another connection's lock
// (SQLITE_BUSY or SQLITE_LOCKED), so that trying again can succeed.
struct DbError {
    QString text;  // empty: no failure
    bool busy = false;

    bool ok() const { return text.isEmpty(); }
    static DbError Of(const QSqlError& error);
};

// The error says the database was busy (SQLITE_BUSY, SQLITE_LOCKED and their extended codes).
bool IsBusy(const QSqlError& error);

// Adds the QtSql connection `name` for `c` and opens it: the dialect's connect options (the
// busy time-out for SQLite) and, unless read-only, its setup statements (WAL, synchronous).
// A file's missing folder is made first. On failure the connection stays added; CloseDatabase
// removes it either way.
DbError OpenDatabase(const QString& name, const Connection& c);
void CloseDatabase(const QString& name);

// Runs `statement` (or the prepared statement when `statement` is empty) and runs it again
// while it is refused as busy and `deadline` has not passed. False with query.lastError() set
// when it failed.
bool ExecRetryingBusy(QSqlQuery& query, const QString& statement, const QDeadlineTimer& deadline);

}  // namespace qor::store
