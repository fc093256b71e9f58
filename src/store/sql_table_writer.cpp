/*
 * Writes rows into one table through its own named QtSql connection. The connection is opened on
 * the first write and closed after any failure, so the next write reopens it. open creates the
 * table, plus the Outbox table when enabled, and prepares the insert, BEGIN, COMMIT and outbox
 * statements. write repeats tryWrite while the database reports busy, until kBusyTimeoutMs has
 * passed. With the outbox enabled, tryWrite adds an Outbox row beside each table row inside the
 * same transaction. enableOutbox closes the connection so that the next insert reopens it with the
 * outbox statements.
 */
#include "store/sql_table_writer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <atomic>

#include "store/database_connection.h"

namespace qor::store {

Q_LOGGING_CATEGORY(lcStore, "qor.store")

QString ErrorText(const QSqlError& error) {
    // The driver's own message comes first, then Qt's text, then a fixed fallback, so the caller
    // never receives empty text.
    const QString own = error.databaseText().trimmed();
    if (!own.isEmpty()) return own;
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

namespace {

// The pause before a write that met a busy database is tried again.
constexpr unsigned long kBusyPauseMs = 10;

QString NextConnectionName(const QString& table) {
    // QSqlDatabase keys connections by name. The atomic counter gives each writer, in any thread,
    // a distinct name, for example qor.store.Counts.0 and then qor.store.Counts.1.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("qor.store.%1.%2").arg(table).arg(counter.fetch_add(1));
}

}  // namespace

Connection SqliteFile(QString path, bool readOnly) {
    Connection c;
    c.driver = SqliteDialect().driver;
    c.database = std::move(path);
    c.readOnly = readOnly;
    return c;
}

QString DataDbPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("DataAccess/Data.db"));
}

Connection DataDbConnection(const QString& dataDir) {
    return SqliteFile(DataDbPath(dataDir));
}

SqlTableWriter::SqlTableWriter(Connection connection, TableDescription table)
    : connection_(std::move(connection)),
      table_(std::move(table)),
      valueCount_(table_.insertColumns().size()),
      connectionName_(NextConnectionName(table_.name)) {}

SqlTableWriter::~SqlTableWriter() {
    close();
}

bool SqlTableWriter::isOpen() const {
    return insert_ != nullptr;
}

DbError SqlTableWriter::open() {
    const SqlDialect* dialect = DialectFor(connection_.driver);
    DbError error = OpenDatabase(connectionName_, connection_);
    if (error.ok()) {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        // One deadline covers all the CREATE statements together, not each one separately.
        const QDeadlineTimer deadline(kBusyTimeoutMs);
        QSqlQuery query(db);
        QStringList statements{dialect->createTable(table_)};
        if (outbox_) statements << dialect->createTable(OutboxTable());
        for (const QString& statement : statements) {
            if (!ExecRetryingBusy(query, statement, deadline)) {
                error = DbError::Of(query.lastError());
                break;
            }
        }
        if (error.ok()) {
            insert_ = std::make_unique<QSqlQuery>(db);
            // The insert uses positional marks in insertColumns() order, so callers must pass
            // values in that order.
            if (!insert_->prepare(InsertStatement(table_)))
                error = DbError::Of(insert_->lastError());
        }
        if (error.ok()) {
            // BEGIN and COMMIT prepared once: with the outbox the GUI thread runs them with
            // every record. The write lock is taken at BEGIN, where SQLite waits for it.
            begin_ = std::make_unique<QSqlQuery>(db);
            commit_ = std::make_unique<QSqlQuery>(db);
            if (!begin_->prepare(dialect->beginWrite))
                error = DbError::Of(begin_->lastError());
            else if (!commit_->prepare(QStringLiteral("COMMIT")))
                error = DbError::Of(commit_->lastError());
        }
        if (error.ok() && outbox_) error = prepareOutbox(db, *dialect);
    }
    if (!error.ok()) {
        qCWarning(lcStore) << "cannot open" << connection_.database << ":" << error.text;
        // close() resets every statement, so isOpen() turns false and the next write tries open()
        // again.
        close();
    }
    return error;
}

DbError SqlTableWriter::prepareOutbox(QSqlDatabase& db, const SqlDialect& dialect) {
    // record_time: the time stamp the database gave the row just inserted, read inside the
    // outbox insert itself; NULL for a table without one.
    QString recordTime = QStringLiteral("NULL");
    // For example, on SQLite a table Counts with a LocalTimestamp column time gives "(SELECT time
    // FROM Counts WHERE rowid = last_insert_rowid())". Postgres has no such expression, so NULL
    // stays.
    for (const Column& column : table_.columns)
        if (column.kind == ColumnKind::LocalTimestamp && !dialect.lastInsertedColumn.isEmpty()) {
            recordTime = dialect.lastInsertedColumn.arg(table_.name, column.name);
            break;
        }
    outboxInsert_ = std::make_unique<QSqlQuery>(db);
    // Only kind, port, serial_number and payload are marks, bound at positions 0 to 3. record_time
    // is an expression evaluated by the database.
    if (!outboxInsert_->prepare(
            QStringLiteral("INSERT INTO %1 (kind, record_time, port, serial_number, payload) "
                           "VALUES (?, %2, ?, ?, ?)")
                .arg(OutboxTable().name, recordTime)))
        return DbError::Of(outboxInsert_->lastError());
    return {};
}

void SqlTableWriter::enableOutbox(OutboxTags tags) {
    tags_ = std::move(tags);
    // Later calls only replace the tags, which are read afresh at each insert.
    if (outbox_) return;
    outbox_ = true;
    close();  // opened again with the Outbox table on the next insert
}

void SqlTableWriter::close() {
    begin_.reset();
    commit_.reset();
    outboxInsert_.reset();
    insert_.reset();
    CloseDatabase(connectionName_);
}

QString SqlTableWriter::rowSizeError(const QVariantList& values) const {
    // valueCount_ counts only the columns an insert binds, not those the database fills.
    if (values.size() == valueCount_) return {};
    return QStringLiteral("a row of %1 values for table %2 with %3 columns")
        .arg(values.size())
        .arg(table_.name)
        .arg(valueCount_);
}

QString SqlTableWriter::insert(const QVariantList& values) {
    lastFailureBusy_ = false;
    if (QString error = rowSizeError(values); !error.isEmpty()) return error;
    // A single row gets a transaction only with the outbox enabled, so the table row and its
    // outbox row commit together. Otherwise the insert commits on its own.
    return write({values}, outbox_);
}

QString SqlTableWriter::insertRows(const QList<QVariantList>& rows) {
    lastFailureBusy_ = false;
    for (const QVariantList& values : rows)
        if (QString error = rowSizeError(values); !error.isEmpty()) return error;
    // A batch always runs in one transaction, so either all of its rows land or none.
    return write(rows, true);
}

QString SqlTableWriter::write(const QList<QVariantList>& rows, bool transaction) {
    // A database that is only busy (another connection of this process, or another program,
    // holds it past the busy time-out, or SQLite refused to wait) is tried again: a row is
    // given up only for a real failure or after kBusyTimeoutMs of trying.
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    lastFailureBusy_ = false;
    for (int attempt = 1;; ++attempt) {
        const DbError error = tryWrite(rows, transaction);
        lastFailureBusy_ = error.busy;
        if (error.ok()) {
            if (attempt > 1)
                qCInfo(lcStore) << "insert into" << table_.name << "landed at attempt" << attempt;
            return {};
        }
        // Any failure that is not busy, or a busy failure after the deadline has passed, ends the
        // loop at once. failed() then closes the connection.
        if (!error.busy || deadline.hasExpired()) return failed(error.text);
        qCInfo(lcStore) << "insert into" << table_.name << "met a busy database:" << error.text;
        QThread::msleep(kBusyPauseMs);
    }
}

DbError SqlTableWriter::tryWrite(const QList<QVariantList>& rows, bool transaction) {
    if (!insert_) {
        if (DbError error = open(); !error.ok()) return error;
    }
    // BEGIN takes the write lock before any insert of the batch.
    if (transaction && !begin_->exec()) return DbError::Of(begin_->lastError());
    DbError error;
    for (const QVariantList& values : rows) {
        for (qsizetype i = 0; i < values.size(); ++i)
            insert_->bindValue(static_cast<int>(i), values[i]);
        if (outbox_) {
            error = insertWithOutboxRow(values);
        } else if (insert_->exec()) {
            insert_->finish();
        } else {
            error = DbError::Of(insert_->lastError());
        }
        if (!error.ok()) break;
    }
    if (error.ok() && transaction && !commit_->exec()) error = DbError::Of(commit_->lastError());
    // Rolling back undoes every row of this batch already inserted, so a retry starts from
    // nothing.
    if (!error.ok() && transaction) QSqlDatabase::database(connectionName_, false).rollback();
    return error;
}

DbError SqlTableWriter::insertWithOutboxRow(const QVariantList& values) {
    // The outbox insert must follow immediately, because its record_time expression reads
    // last_insert_rowid().
    if (!insert_->exec()) return DbError::Of(insert_->lastError());
    insert_->finish();
    // The order matches the marks: kind, port, serial_number, payload.
    const QVariantList outboxValues{table_.name, tags_.port, tags_.serialNumber,
                                    EncodePayload(values)};
    for (qsizetype i = 0; i < outboxValues.size(); ++i)
        outboxInsert_->bindValue(static_cast<int>(i), outboxValues[i]);
    if (!outboxInsert_->exec()) return DbError::Of(outboxInsert_->lastError());
    outboxInsert_->finish();
    return {};
}

QString SqlTableWriter::failed(const QString& error) {
    qCWarning(lcStore) << "insert into" << table_.name << "of" << connection_.database
                       << "failed:" << error;
    // Closing means the next write reopens the connection and prepares every statement again.
    close();
    return error;
}

}  // namespace qor::store
