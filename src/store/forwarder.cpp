/*
 * Copies rows from the Outbox table of Data.db to the server, with all database work done by a
 * ForwarderWorker that Forwarder moves onto its own QThread and drives only through queued
 * signals. Three shared atomic flags carry state across threads: one folds a burst of wakes into
 * one pass, one stops wakes while the server fails, and one ends a flush early. Each pass opens
 * Data.db and the server lazily, sends batches in one server transaction each, and then saves the
 * last sent outbox id in ForwardPosition. A failure closes the server connection and schedules a
 * retry with a doubling back-off, while a one-second timer keeps reporting the waiting rows.
 */
#include "store/forwarder.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <atomic>

#include "store/database_connection.h"
#include "store/database_url.h"

namespace qor::store {

Q_LOGGING_CATEGORY(lcForwarder, "qor.store.forwarder")

namespace {

// One counter serves both kinds of name, so every QtSql connection of every worker gets its own
// name; for example the first worker gets "qor.forwarder.local.0" and "qor.forwarder.server.1".
QString NextName(const char* what) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("qor.forwarder.%1.%2")
        .arg(QString::fromLatin1(what))
        .arg(counter.fetch_add(1));
}

// RecordTime as SQLite keeps it (local date and time) as a point in time.
QVariant PointInTime(const QVariant& localText) {
    // A null record time becomes a null of the QDateTime type, not an empty string, so the server
    // column receives a null.
    if (localText.isNull()) return QVariant(QMetaType(QMetaType::QDateTime));
    QDateTime t =
        QDateTime::fromString(localText.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Text that does not match the exact seconds format also becomes a null timestamp instead of
    // failing the batch.
    if (!t.isValid()) return QVariant(QMetaType(QMetaType::QDateTime));
    return t;
}

}  // namespace

// ---- worker

ForwarderWorker::ForwarderWorker(ForwarderOptions options,
                                 std::shared_ptr<std::atomic<bool>> wakePending,
                                 std::shared_ptr<std::atomic<bool>> backingOff,
                                 std::shared_ptr<std::atomic<bool>> flushCancelled)
    : options_(std::move(options)),
      wakePending_(std::move(wakePending)),
      backingOff_(std::move(backingOff)),
      flushCancelled_(std::move(flushCancelled)),
      localName_(NextName("local")),
      serverName_(NextName("server")),
      positionKey_(DatabaseUrl(options_.server)),
      retryTimer_(new QTimer(this)),
      recountTimer_(new QTimer(this)),
      retryMs_(options_.firstRetryMs) {
    retryTimer_->setSingleShot(true);
    connect(retryTimer_, &QTimer::timeout, this, &ForwarderWorker::retry);
    // While the server fails, the writers do not wake the thread; the waiting rows are
    // counted once a second instead (a timer that runs only while failing).
    recountTimer_->setInterval(1000);
    // This runs only while fail() keeps the timer going; forward() stops it after a pass that
    // succeeds.
    connect(recountTimer_, &QTimer::timeout, this,
            [this] { emit stateChanged(pendingRows(), lastError_); });
    // serverTables_ has the same order as options_.tables, and sendBatch relies on this by
    // indexing both with one table index t.
    for (const TableDescription& table : options_.tables) serverTables_ << ServerTable(table);
}

// CloseDatabase returns at once for a name that was never added, so this is correct even if no
// pass ever ran.
ForwarderWorker::~ForwarderWorker() {
    closeServer();
    closeLocal();
}

void ForwarderWorker::closeServer() {
    serverReady_ = false;
    CloseDatabase(serverName_);
}

void ForwarderWorker::closeLocal() {
    CloseDatabase(localName_);
}

QString ForwarderWorker::openLocal() {
    // A connection that is already open is reused; otherwise any half-open leftover is removed
    // before a new open.
    if (QSqlDatabase::contains(localName_) && QSqlDatabase::database(localName_, false).isOpen())
        return {};
    CloseDatabase(localName_);
    QString error = OpenDatabase(localName_, options_.local).text;
    if (error.isEmpty()) {
        QSqlQuery query(QSqlDatabase::database(localName_, false));
        // The dereference holds because OpenDatabase has just succeeded, and it refuses a driver
        // without a dialect.
        const SqlDialect& dialect = *DialectFor(options_.local.driver);
        const QDeadlineTimer deadline(kBusyTimeoutMs);
        for (const TableDescription* table : {&OutboxTable(), &ForwardPositionTable()})
            if (error.isEmpty() && !ExecRetryingBusy(query, dialect.createTable(*table), deadline))
                error = ErrorText(query.lastError());
    }
    // The position is read only once per worker (-1 means not read). A server with no
    // ForwardPosition row starts at 0, so every outbox id is sent.
    if (error.isEmpty() && lastSent_ < 0) {
        QSqlQuery query(QSqlDatabase::database(localName_, false));
        query.prepare(QStringLiteral("SELECT last_id FROM ForwardPosition WHERE server = ?"));
        query.bindValue(0, positionKey_);
        if (!query.exec())
            error = ErrorText(query.lastError());
        else
            lastSent_ = query.next() ? query.value(0).toLongLong() : 0;
    }
    // Any failure closes Data.db again, so the next pass starts from a fresh connection.
    if (!error.isEmpty()) {
        closeLocal();
        return QStringLiteral("Data.db: ") + error;
    }
    return {};
}

QString ForwarderWorker::openServer() {
    // serverReady_ stays true until fail() calls closeServer, so later passes skip the connect and
    // the table checks.
    if (serverReady_) return {};
    CloseDatabase(serverName_);
    QString error = OpenDatabase(serverName_, options_.server).text;
    if (error.isEmpty()) error = ensureServerTables();
    if (!error.isEmpty()) {
        closeServer();
        return error;
    }
    serverReady_ = true;
    return {};
}

QString ForwarderWorker::ensureServerTables() {
    QSqlDatabase db = QSqlDatabase::database(serverName_, false);
    const SqlDialect& dialect = *DialectFor(options_.server.driver);
    for (const TableDescription& table : serverTables_) {
        // Two stations may create the same table at once: the loser of that race reads the
        // winner's table on its second look.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QSqlQuery columns(db);
            columns.prepare(dialect.columnsQuery);
            columns.bindValue(0, table.name);
            if (!columns.exec()) return ErrorText(columns.lastError());
            QList<QPair<QString, QString>> actual;
            while (columns.next())
                actual << qMakePair(columns.value(0).toString(), columns.value(1).toString());
            if (!actual.isEmpty()) {
                const QString difference = ShapeDifference(table, actual, dialect);
                if (difference.isEmpty()) break;
                return QStringLiteral(
                           "the server's table %1 has another shape (%2); it is left "
                           "as it is and nothing is sent")
                    .arg(dialect.foldsNames ? table.name.toLower() : table.name, difference);
            }
            QSqlQuery create(db);
            if (create.exec(dialect.createTable(table))) break;
            if (attempt == 1) return ErrorText(create.lastError());
        }
    }
    return {};
}

qint64 ForwarderWorker::pendingRows() {
    // -1 means Data.db could not be opened or read, which ForwarderState shows as "not counted".
    if (!openLocal().isEmpty()) return -1;
    QSqlQuery query(QSqlDatabase::database(localName_, false));
    // Outbox ids are handed out without gaps (AUTOINCREMENT; a rolled-back insert gives its
    // id back, and rows are never deleted), so the newest id tells the count without a scan.
    if (!query.exec(QStringLiteral("SELECT max(id) FROM Outbox")) || !query.next()) return -1;
    // Example: max(id) 1200 with lastSent_ 1000 gives 200. An empty Outbox gives a null max, which
    // reads as 0 and so gives 0.
    return std::max<qint64>(0, query.value(0).toLongLong() - lastSent_);
}

qsizetype ForwarderWorker::sendBatch(QString& error) {
    QSqlDatabase local = QSqlDatabase::database(localName_, false);
    QSqlQuery rows(local);
    rows.setForwardOnly(true);
    rows.prepare(
        QStringLiteral("SELECT id, kind, record_time, port, serial_number, payload "
                       "FROM Outbox WHERE id > ? ORDER BY id LIMIT ?"));
    rows.bindValue(0, lastSent_);
    rows.bindValue(1, options_.batchSize);
    if (!rows.exec()) {
        error = QStringLiteral("Data.db: ") + ErrorText(rows.lastError());
        closeLocal();
        return -1;
    }

    struct Pending {
        qint64 id;
        QString kind;
        QVariant recordTime;
        QString port;
        QString serialNumber;
        QString payload;
    };
    std::vector<Pending> batch;
    while (rows.next())
        batch.push_back({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2),
                         rows.value(3).toString(), rows.value(4).toString(),
                         rows.value(5).toString()});
    // The whole batch is copied into memory and the local query is finished before the server
    // transaction starts.
    rows.finish();
    if (batch.empty()) return 0;

    QSqlDatabase server = QSqlDatabase::database(serverName_, false);
    const SqlDialect& dialect = *DialectFor(options_.server.driver);
    if (!server.transaction()) {
        error = ErrorText(server.lastError());
        return -1;
    }
    // One insert per table, prepared only when the first row of that kind appears in this batch.
    std::vector<std::unique_ptr<QSqlQuery>> inserts(static_cast<std::size_t>(serverTables_.size()));
    for (const Pending& row : batch) {
        qsizetype t = 0;
        while (t < options_.tables.size() && options_.tables[t].name != row.kind) ++t;
        // Skipped rows still count as sent, because the position later moves to the last id read,
        // not the last id inserted.
        if (t == options_.tables.size()) continue;  // a kind this forwarder does not send
        const TableDescription& localTable = options_.tables[t];
        const TableDescription& serverTable = serverTables_[t];
        auto& insert = inserts[static_cast<std::size_t>(t)];
        if (!insert) {
            insert = std::make_unique<QSqlQuery>(server);
            if (!insert->prepare(dialect.insertSkippingDuplicates(serverTable))) {
                error = ErrorText(insert->lastError());
                break;
            }
        }
        QVariantList values;
        const QStringList localColumns = localTable.insertColumns();
        // The payload must decode to exactly as many values as the local table has insert columns.
        if (!DecodePayload(row.payload, localColumns.size(), values)) {
            // A row this version cannot read is skipped, not retried for ever.
            qCWarning(lcForwarder) << "outbox row" << row.id << "has an unreadable payload";
            continue;
        }
        int i = 0;
        qsizetype next = 0;
        // Values are bound in the order of the local columns, leaving out RowId and
        // ServerTimestamp; the LocalTimestamp comes from record_time, not the payload. Five fixed
        // values follow: station id, host name, port, serial number and outbox id.
        for (const Column& column : localTable.columns) {
            if (column.kind == ColumnKind::LocalTimestamp)
                insert->bindValue(i++, PointInTime(row.recordTime));
            else if (column.kind != ColumnKind::RowId && column.kind != ColumnKind::ServerTimestamp)
                insert->bindValue(i++, values[next++]);
        }
        insert->bindValue(i++, options_.station.id);
        insert->bindValue(i++, options_.station.hostName);
        insert->bindValue(i++, row.port);
        insert->bindValue(i++, row.serialNumber);
        insert->bindValue(i++, QVariant::fromValue<qint64>(row.id));
        if (!insert->exec()) {
            error = ErrorText(insert->lastError());
            break;
        }
    }
    // The prepared queries are destroyed before the commit or rollback.
    inserts.clear();
    if (error.isEmpty() && !server.commit()) error = ErrorText(server.lastError());
    if (!error.isEmpty()) {
        // After a rollback lastSent_ is unchanged, so the next pass sends the same batch again.
        server.rollback();
        return -1;
    }
    lastSent_ = batch.back().id;
    error = savePosition(lastSent_);
    // The server has the rows; a position not saved only means the batch is sent again.
    if (!error.isEmpty()) qCWarning(lcForwarder) << "position not saved:" << error;
    error.clear();
    return static_cast<qsizetype>(batch.size());
}

QString ForwarderWorker::savePosition(qint64 lastId) {
    QSqlQuery query(QSqlDatabase::database(localName_, false));
    query.prepare(
        QStringLiteral("INSERT INTO ForwardPosition (server, last_id) VALUES (?, ?) "
                       "ON CONFLICT (server) DO UPDATE SET last_id = excluded.last_id"));
    query.bindValue(0, positionKey_);
    query.bindValue(1, lastId);
    // The writers on the GUI thread share Data.db, so a busy refusal is retried for
    // kBusyTimeoutMs.
    if (!ExecRetryingBusy(query, {}, QDeadlineTimer(kBusyTimeoutMs)))
        return ErrorText(query.lastError());
    return {};
}

void ForwarderWorker::wake() {
    // The flag is cleared before the pass, so a row committed during the pass queues a fresh wake.
    wakePending_->store(false);
    if (retryTimer_->isActive()) return;  // backing off: the next try sends these rows too
    forward();
}

void ForwarderWorker::retry() {
    forward();
}

void ForwarderWorker::flush(qint64 deadlineMs) {
    // A server that was just restarted refuses connections for a moment ("the database system
    // is starting up"): one try would leave the rows for the next run.
    for (;;) {
        retryTimer_->stop();
        // A cancel is checked only here, between tries, so a try that has started always
        // completes.
        if (flushCancelled_->load()) break;
        const qint64 left = deadlineMs - QDateTime::currentMSecsSinceEpoch();
        // A connection attempt to a server that accepts and never answers lasts the whole
        // connect time-out: it is not started when it would end after the deadline.
        if (!serverReady_ && left < kServerConnectTimeoutMs) break;
        forward();
        if (lastError_.isEmpty() && pendingRows() == 0) break;
        // The loop ends when a 250 ms pause would reach the deadline.
        if (QDateTime::currentMSecsSinceEpoch() + 250 >= deadlineMs) break;
        QThread::msleep(250);
    }
    emit flushed();
}

void ForwarderWorker::forward() {
    // The station is loaded here, on the worker's thread, and loaded again on each pass until its
    // id is known.
    if (options_.station.id.isEmpty()) {
        QString stationError;
        options_.station = LoadStation(options_.dataDir, &stationError);
        if (!stationError.isEmpty()) qCWarning(lcForwarder) << stationError;
    }
    // Cleared before the outbox is read: a row committed after this wakes the thread.
    backingOff_->store(false);
    QString error = openLocal();
    if (error.isEmpty()) error = openServer();
    // Batches go out until one returns 0 (nothing left) or -1 (error set).
    while (error.isEmpty()) {
        const qsizetype sent = sendBatch(error);
        if (sent <= 0) break;
    }
    if (!error.isEmpty()) return fail(error);
    // Success resets the back-off, so the next failure waits firstRetryMs again.
    retryMs_ = options_.firstRetryMs;
    recountTimer_->stop();
    lastError_.clear();
    emit stateChanged(pendingRows(), QString());
}

void ForwarderWorker::fail(const QString& error) {
    qCWarning(lcForwarder) << "forwarding to" << positionKey_ << "failed:" << error;
    // Closing the server connection makes the next pass reconnect and check the tables again.
    closeServer();
    lastError_ = error;
    emit stateChanged(pendingRows(), error);
    backingOff_->store(true);
    if (!recountTimer_->isActive()) recountTimer_->start();
    // The timer starts with the current wait and only then doubles it. With the defaults the waits
    // are 1000, 2000, 4000, 8000, 16000 and then 30000 ms.
    retryTimer_->start(retryMs_);
    retryMs_ = std::min(retryMs_ * 2, options_.maxRetryMs);
}

// ---- forwarder

Forwarder::Forwarder(ForwarderOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    thread_.setObjectName(QStringLiteral("qorbms forwarder"));
    // The worker gets its own copy of the options and shares the three flags with this object.
    worker_ = new ForwarderWorker(options_, wakePending_, backingOff_, flushCancelled_);
    worker_->moveToThread(&thread_);
    // The worker is deleted on its own thread once the thread's event loop has ended.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &Forwarder::wakeRequested, worker_, &ForwarderWorker::wake, Qt::QueuedConnection);
    connect(this, &Forwarder::flushRequested, worker_, &ForwarderWorker::flush,
            Qt::QueuedConnection);
    // The worker lives on another thread, so this lambda runs queued on this object's thread; that
    // is where state_ changes.
    connect(worker_, &ForwarderWorker::stateChanged, this,
            [this](qint64 pending, const QString& error) {
                state_.pending = pending;
                state_.error = error;
                emit stateChanged(state_);
            });
}

Forwarder::~Forwarder() {
    if (!thread_.isRunning()) {
        delete worker_;  // never started: the worker still belongs to no running thread
        return;
    }
    // quit lets the slot that is running finish first, so wait returns only after the current pass
    // ends.
    thread_.quit();
    thread_.wait();
}

void Forwarder::start() {
    if (thread_.isRunning()) return;
    thread_.start();
    // The flag is set before the signal, as in rowsAdded, so that wake() clears it when it runs.
    wakePending_->store(true);
    emit wakeRequested();
}

void Forwarder::rowsAdded() {
    // While the server fails the next retry takes every waiting row: no wake, so a writer
    // on the GUI thread pays nothing more than the outbox row.
    if (backingOff_->load()) return;
    // Only the caller that changes the flag from false to true emits, so many rows committed
    // before the wake runs cost one queued pass.
    if (!wakePending_->exchange(true)) emit wakeRequested();
}

bool Forwarder::flush(int timeoutMs, int cancelFd) {
    if (!thread_.isRunning()) return false;
    flushCancelled_->store(false);
    // A local event loop keeps this thread serving queued signals, so the worker's stateChanged
    // updates state_ while the flush waits.
    QEventLoop loop;
    // Queued after the worker's last state change, so the state is current when it quits.
    connect(worker_, &ForwarderWorker::flushed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // This guard ends the wait even if flushed never arrives.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> cancel;
    if (cancelFd >= 0) {
        cancel = std::make_unique<QSocketNotifier>(cancelFd, QSocketNotifier::Read);
        connect(cancel.get(), &QSocketNotifier::activated, &loop, [this, &loop] {
            flushCancelled_->store(true);
            loop.quit();
        });
    }
    // The deadline is absolute milliseconds since the epoch, so time spent in the queue counts
    // against it.
    emit flushRequested(QDateTime::currentMSecsSinceEpoch() + timeoutMs);
    loop.exec();
    // When the loop ends by the timer or a cancel, state_ holds the last reported pass and may
    // still show rows waiting.
    return state_.error.isEmpty() && state_.pending == 0;
}

}  // namespace qor::store

namespace qor::store {

// A refused URL gives no forwarder. The station is left empty, so forward() loads it on the
// worker's thread.
MadeForwarder MakeForwarder(const QString& url, const QString& dataDir,
                            QList<TableDescription> tables) {
    const ParsedUrl parsed = ParseDatabaseUrl(url);
    if (!parsed.connection) return {nullptr, parsed.error};
    ForwarderOptions o;
    o.local = DataDbConnection(dataDir);
    o.server = *parsed.connection;
    o.dataDir = dataDir;
    o.tables = std::move(tables);
    return {std::make_unique<Forwarder>(std::move(o)), {}};
}

}  // namespace qor::store
