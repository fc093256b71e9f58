/*
 * Writes one NoModule row per telemetry record into the SQLite file DataAccess/Data.db, through a
 * QtSql connection that this object names itself. InsertTelemetryRow opens the connection lazily
 * through open(), which makes the folder, runs the dialect's setup statements and createTable, and
 * then prepares the insert. isOpen() is true exactly while that prepared query exists. Any failure
 * while opening or inserting logs the error, then closes and removes the connection, so the next
 * insert starts over from scratch.
 */
#include "store/telemetry_database.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <atomic>

#include "telemetry/telemetry_fields.h"

namespace qor::store {

Q_LOGGING_CATEGORY(lcStore, "qor.store")

namespace {

// The text is never empty, so callers can treat an empty return from open() or InsertTelemetryRow
// as success.
QString ErrorText(const QSqlError& error) {
    const QString own = error.databaseText().trimmed();
    if (!own.isEmpty()) return own;
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Each object needs its own name, because addDatabase with a name already in use replaces that
// connection. The atomic counter keeps names unique across threads: the first object gets suffix
// 0, the next 1.
QString NextConnectionName() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("qor.store.telemetry.%1").arg(counter.fetch_add(1));
}

}  // namespace

QString TelemetryDatabasePath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("DataAccess/Data.db"));
}

TelemetryDatabase::TelemetryDatabase(const QString& dataDir) : TelemetryDatabase(dataDir, {}) {}

TelemetryDatabase::TelemetryDatabase(const QString& dataDir, Options options)
    : dialect_(SqliteDialect()),
      path_(TelemetryDatabasePath(dataDir)),
      connectionName_(NextConnectionName()),
      options_(options) {}

TelemetryDatabase::~TelemetryDatabase() {
    close();
}

bool TelemetryDatabase::isOpen() const {
    return insert_ != nullptr;
}

QString TelemetryDatabase::open() {
    // A missing folder is made here; whatever still stands in the way (a file named
    // DataAccess, a folder named Data.db) is reported by the database itself.
    QDir().mkpath(QFileInfo(path_).absolutePath());

    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect_.driver, connectionName_);
        db.setDatabaseName(path_);
        QStringList connectOptions;
        // The dialect's options and the read-only option are joined by ';', so two options "A" and
        // "B" become "A;B".
        if (!dialect_.connectOptions.isEmpty()) connectOptions << dialect_.connectOptions;
        if (options_.readOnly && !dialect_.readOnlyOption.isEmpty())
            connectOptions << dialect_.readOnlyOption;
        db.setConnectOptions(connectOptions.join(u';'));
        if (!db.open()) {
            error = ErrorText(db.lastError());
        } else {
            QSqlQuery query(db);
            // The setup statements run before the table is created; the first one that fails stops
            // the loop and its text is kept.
            QStringList statements = dialect_.setup;
            statements << dialect_.createTable;
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = ErrorText(query.lastError());
                    break;
                }
            }
            if (error.isEmpty()) {
                // insert_ is set even if prepare fails; the error path's close() resets it, so
                // isOpen() stays false.
                insert_ = std::make_unique<QSqlQuery>(db);
                if (!insert_->prepare(TelemetryInsertStatement()))
                    error = ErrorText(insert_->lastError());
            }
        }
    }
    if (!error.isEmpty()) {
        qCWarning(lcStore) << "cannot open" << path_ << ":" << error;
        close();
    }
    return error;
}

void TelemetryDatabase::close() {
    // The prepared query is dropped first because it holds a handle to the connection that is
    // removed below.
    insert_.reset();
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        // false: fetches the handle without opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

// If open() fails, its error text is returned and nothing is bound or executed.
QString TelemetryDatabase::InsertTelemetryRow(const telemetry::ModuleTelemetry& t) {
    if (!insert_) {
        const QString error = open();
        if (!error.isEmpty()) return error;
    }
    // 64-bit binding keeps unsigned 32-bit words above 2147483647 exact.
    for (std::size_t i = 0; i < telemetry::kTelemetryValueCount; ++i)
        insert_->bindValue(static_cast<int>(i),
                           QVariant::fromValue<qint64>(telemetry::TelemetryValue(t, i)));
    // finish() ends the executed statement before the next call binds new values to the same
    // prepared query.
    if (insert_->exec()) {
        insert_->finish();
        return {};
    }
    const QString error = ErrorText(insert_->lastError());
    qCWarning(lcStore) << "insert into" << path_ << "failed:" << error;
    // Closing after a failed insert makes the next call reopen, prepare and create the table
    // again.
    close();
    return error;
}

}  // namespace qor::store
