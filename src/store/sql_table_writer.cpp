#include "store/sql_table_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <atomic>

namespace qor::store {

Q_LOGGING_CATEGORY(lcStore, "qor.store")

QString ErrorText(const QSqlError& error) {
    const QString own = error.databaseText().trimmed();
    if (!own.isEmpty()) return own;
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

namespace {

QString NextConnectionName(const QString& table) {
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

QString SqlTableWriter::open() {
    const SqlDialect* dialect = DialectFor(connection_.driver);
    if (!dialect) return QStringLiteral("no SQL dialect for the driver ") + connection_.driver;
    // A missing folder is made here; whatever still stands in the way (a file named
    // DataAccess, a folder named Data.db) is reported by the database itself.
    if (dialect->fileBased) QDir().mkpath(QFileInfo(connection_.database).absolutePath());

    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect->driver, connectionName_);
        db.setDatabaseName(connection_.database);
        if (!connection_.host.isEmpty()) db.setHostName(connection_.host);
        if (connection_.port >= 0) db.setPort(connection_.port);
        if (!connection_.user.isEmpty()) db.setUserName(connection_.user);
        if (!connection_.password.isEmpty()) db.setPassword(connection_.password);
        QStringList connectOptions;
        if (!dialect->connectOptions.isEmpty()) connectOptions << dialect->connectOptions;
        if (connection_.readOnly && !dialect->readOnlyOption.isEmpty())
            connectOptions << dialect->readOnlyOption;
        db.setConnectOptions(connectOptions.join(u';'));
        if (!db.open()) {
            error = ErrorText(db.lastError());
        } else {
            QSqlQuery query(db);
            QStringList statements = dialect->setup;
            statements << dialect->createTable(table_);
            if (outbox_) statements << dialect->createTable(OutboxTable());
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = ErrorText(query.lastError());
                    break;
                }
            }
            if (error.isEmpty()) {
                insert_ = std::make_unique<QSqlQuery>(db);
                if (!insert_->prepare(InsertStatement(table_)))
                    error = ErrorText(insert_->lastError());
            }
            if (error.isEmpty()) {
                // BEGIN and COMMIT prepared once: with the outbox the GUI thread runs them
                // with every record.
                begin_ = std::make_unique<QSqlQuery>(db);
                commit_ = std::make_unique<QSqlQuery>(db);
                if (!begin_->prepare(QStringLiteral("BEGIN")))
                    error = ErrorText(begin_->lastError());
                else if (!commit_->prepare(QStringLiteral("COMMIT")))
                    error = ErrorText(commit_->lastError());
            }
            if (error.isEmpty() && outbox_) error = prepareOutbox(db, *dialect);
        }
    }
    if (!error.isEmpty()) {
        qCWarning(lcStore) << "cannot open" << connection_.database << ":" << error;
        close();
    }
    return error;
}

QString SqlTableWriter::prepareOutbox(QSqlDatabase& db, const SqlDialect& dialect) {
    // record_time: the time stamp the database gave the row just inserted, read inside the
    // outbox insert itself; NULL for a table without one.
    QString recordTime = QStringLiteral("NULL");
    for (const Column& column : table_.columns)
        if (column.kind == ColumnKind::LocalTimestamp && !dialect.lastInsertedColumn.isEmpty()) {
            recordTime = dialect.lastInsertedColumn.arg(table_.name, column.name);
            break;
        }
    outboxInsert_ = std::make_unique<QSqlQuery>(db);
    if (!outboxInsert_->prepare(
            QStringLiteral("INSERT INTO %1 (kind, record_time, port, serial_number, payload) "
                           "VALUES (?, %2, ?, ?, ?)")
                .arg(OutboxTable().name, recordTime)))
        return ErrorText(outboxInsert_->lastError());
    return {};
}

void SqlTableWriter::enableOutbox(OutboxTags tags) {
    tags_ = std::move(tags);
    if (outbox_) return;
    outbox_ = true;
    close();  // opened again with the Outbox table on the next insert
}

void SqlTableWriter::close() {
    begin_.reset();
    commit_.reset();
    outboxInsert_.reset();
    insert_.reset();
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QString SqlTableWriter::rowSizeError(const QVariantList& values) const {
    if (values.size() == valueCount_) return {};
    return QStringLiteral("a row of %1 values for table %2 with %3 columns")
        .arg(values.size())
        .arg(table_.name)
        .arg(valueCount_);
}

QString SqlTableWriter::insert(const QVariantList& values) {
    if (QString error = rowSizeError(values); !error.isEmpty()) return error;
    if (!insert_) {
        const QString error = open();
        if (!error.isEmpty()) return error;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        insert_->bindValue(static_cast<int>(i), values[i]);
    if (!outbox_) {
        if (insert_->exec()) {
            insert_->finish();
            return {};
        }
        return failed(ErrorText(insert_->lastError()));
    }

    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!begin_->exec()) return failed(ErrorText(begin_->lastError()));
    QString error = insertWithOutboxRow(values);
    if (error.isEmpty() && !commit_->exec()) error = ErrorText(commit_->lastError());
    if (error.isEmpty()) return {};
    db.rollback();
    return failed(error);
}

QString SqlTableWriter::insertRows(const QList<QVariantList>& rows) {
    for (const QVariantList& values : rows)
        if (QString error = rowSizeError(values); !error.isEmpty()) return error;
    if (!insert_) {
        const QString error = open();
        if (!error.isEmpty()) return error;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!begin_->exec()) return failed(ErrorText(begin_->lastError()));
    QString error;
    for (const QVariantList& values : rows) {
        for (qsizetype i = 0; i < values.size(); ++i)
            insert_->bindValue(static_cast<int>(i), values[i]);
        if (outbox_) {
            error = insertWithOutboxRow(values);
        } else if (insert_->exec()) {
            insert_->finish();
        } else {
            error = ErrorText(insert_->lastError());
        }
        if (!error.isEmpty()) break;
    }
    if (error.isEmpty() && !commit_->exec()) error = ErrorText(commit_->lastError());
    if (error.isEmpty()) return {};
    db.rollback();
    return failed(error);
}

QString SqlTableWriter::insertWithOutboxRow(const QVariantList& values) {
    if (!insert_->exec()) return ErrorText(insert_->lastError());
    insert_->finish();
    const QVariantList outboxValues{table_.name, tags_.port, tags_.serialNumber,
                                    EncodePayload(values)};
    for (qsizetype i = 0; i < outboxValues.size(); ++i)
        outboxInsert_->bindValue(static_cast<int>(i), outboxValues[i]);
    if (!outboxInsert_->exec()) return ErrorText(outboxInsert_->lastError());
    outboxInsert_->finish();
    return {};
}

QString SqlTableWriter::failed(const QString& error) {
    qCWarning(lcStore) << "insert into" << table_.name << "of" << connection_.database
                       << "failed:" << error;
    close();
    return error;
}

}  // namespace qor::store
