#include "store/database_connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>

namespace qor::store {

namespace {

// The pause before a statement refused as busy at once is run again.
constexpr unsigned long kBusyPauseMs = 5;

}  // namespace

bool IsBusy(const QSqlError& error) {
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    constexpr int kSqliteBusy = 5;
    constexpr int kSqliteLocked = 6;
    return number && ((code & 0xff) == kSqliteBusy || (code & 0xff) == kSqliteLocked);
}

DbError DbError::Of(const QSqlError& error) {
    return {ErrorText(error), IsBusy(error)};
}

DbError OpenDatabase(const QString& name, const Connection& c) {
    const SqlDialect* dialect = DialectFor(c.driver);
    if (!dialect) return {QStringLiteral("no SQL dialect for the driver ") + c.driver};
    if (!QSqlDatabase::isDriverAvailable(dialect->driver))
        return {QStringLiteral("the Qt SQL driver %1 is not installed").arg(dialect->driver)};
    // A missing folder is made here; whatever still stands in the way (a file named
    // DataAccess, a folder named Data.db) is reported by the database itself.
    if (dialect->fileBased && !c.readOnly) QDir().mkpath(QFileInfo(c.database).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driver, name);
    db.setDatabaseName(c.database);
    if (!c.host.isEmpty()) db.setHostName(c.host);
    if (c.port >= 0) db.setPort(c.port);
    if (!c.user.isEmpty()) db.setUserName(c.user);
    if (!c.password.isEmpty()) db.setPassword(c.password);
    QStringList options;
    if (!dialect->connectOptions.isEmpty()) options << dialect->connectOptions;
    if (c.readOnly && !dialect->readOnlyOption.isEmpty()) options << dialect->readOnlyOption;
    db.setConnectOptions(options.join(u';'));
    if (!db.open()) return DbError::Of(db.lastError());
    if (c.readOnly) return {};
    // The switch of a new file to WAL reads the header and then takes the write lock: while
    // another connection makes the file, SQLite refuses it at once instead of waiting.
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    QSqlQuery query(db);
    for (const QString& statement : dialect->setup)
        if (!ExecRetryingBusy(query, statement, deadline)) return DbError::Of(query.lastError());
    return {};
}

void CloseDatabase(const QString& name) {
    if (!QSqlDatabase::contains(name)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool ExecRetryingBusy(QSqlQuery& query, const QString& statement, const QDeadlineTimer& deadline) {
    for (;;) {
        if (statement.isEmpty() ? query.exec() : query.exec(statement)) return true;
        if (!IsBusy(query.lastError()) || deadline.hasExpired()) return false;
        QThread::msleep(kBusyPauseMs);
    }
}

}  // namespace qor::store
