// Copies the rows of the Outbox table of Data.db to a PostgreSQL server, off the GUI thread.
// It wakes when a writer says new rows are committed, or when its retry back-off runs out;
// while everything is sent it has no timer at all. Rows go in batches, one server
// transaction each; the last outbox id the server took is kept in Data.db (ForwardPosition),
// and the server's unique key (station_id, outbox_id) with an insert that skips duplicates
// makes a batch sent twice (the position not yet saved when the process died) a no-op.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "store/outbox.h"
#include "store/sql_table_writer.h"

namespace qor::store {

struct ForwarderOptions {
    Connection local;   // Data.db
    Connection server;  // the PostgreSQL server
    Station station;    // when its id is empty: LoadStation(dataDir) on the forwarder's thread
    QString dataDir;
    // The local tables whose outbox rows are sent (an outbox kind is a table's name).
    QList<TableDescription> tables;
    int batchSize = 500;
    int firstRetryMs = 1000;  // the back-off after a failure doubles up to maxRetryMs
    int maxRetryMs = 30000;
};

// What the status bar shows: every row sent, N rows waiting, or the last error.
struct ForwarderState {
    qint64 pending = -1;  // -1: not counted yet (before the first pass, or Data.db unreadable)
    QString error;        // the server's (or Data.db's) text; empty after a successful pass
};

// The part that runs on the forwarder's thread; its own QSqlDatabase connections live there.
class ForwarderWorker : public QObject {
    Q_OBJECT
  public:
    // `wakePending` is set by the forwarder when it queues a wake and cleared here when the
    // wake runs, so a burst of new rows costs one pass, not one per row.
    // `backingOff` is set here while the server fails (the forwarder then sends no wakes).
    // `flushCancelled` ends a flush between two steps.
    ForwarderWorker(ForwarderOptions options, std::shared_ptr<std::atomic<bool>> wakePending,
                    std::shared_ptr<std::atomic<bool>> backingOff,
                    std::shared_ptr<std::atomic<bool>> flushCancelled);
    ~ForwarderWorker() override;

  public slots:
    // New rows, or the first start: sends everything waiting unless a back-off runs.
    void wake();
    // The back-off ran out: tries the server again.
    void retry();
    // Tries at once, back-off or not, then says it is done.
    // Sends until nothing waits or `deadlineMs` (ms since the epoch) passes, trying a failing
    // server again every 250 ms; then `flushed`. A try that must connect first starts only
    // while the connect time-out still fits before the deadline, so the flush ends by it.
    void flush(qint64 deadlineMs);

  signals:
    void stateChanged(qint64 pending, const QString& error);
    void flushed();

  private:
    QString openLocal();
    QString openServer();
    QString ensureServerTables();
    // Sends up to batchSize rows after lastSent_; the number sent, or -1 with `error` set.
    qsizetype sendBatch(QString& error);
    QString savePosition(qint64 lastId);
    qint64 pendingRows();
    void forward();
    void fail(const QString& error);
    void closeServer();
    void closeLocal();

    ForwarderOptions options_;
    std::shared_ptr<std::atomic<bool>> wakePending_;
    std::shared_ptr<std::atomic<bool>> backingOff_;
    std::shared_ptr<std::atomic<bool>> flushCancelled_;
    QString localName_;
    QString serverName_;
    QString positionKey_;
    qint64 lastSent_ = -1;  // -1: not read from Data.db yet
    bool serverReady_ = false;
    QString lastError_;
    QTimer* retryTimer_;
    QTimer* recountTimer_;
    int retryMs_;
    QList<TableDescription> serverTables_;
};

class Forwarder : public QObject {
    Q_OBJECT
  public:
    explicit Forwarder(ForwarderOptions options, QObject* parent = nullptr);
    // Stops the thread after the pass that runs (a batch is never cut short).
    ~Forwarder() override;

    // Starts the thread and sends what waits from earlier runs.
    void start();
    // New outbox rows are committed. Any thread; returns at once.
    void rowsAdded();
    // Before a command-line run ends: one pass now (ignoring the back-off), waiting at most
    // `timeoutMs` for it (the pass ends by then: a server that accepts the connection and
    // never answers does not hold it longer); true when every row is on the server. When
    // `cancelFd` (a descriptor that becomes readable, such as a signal's wake-up pipe) turns
    // readable, the flush ends after the step that runs.
    bool flush(int timeoutMs, int cancelFd = -1);

    const ForwarderState& state() const { return state_; }
    const ForwarderOptions& options() const { return options_; }

  signals:
    // On the thread that owns the forwarder.
    void stateChanged(const qor::store::ForwarderState& state);
    void wakeRequested();
    void flushRequested(qint64 deadlineMs);

  private:
    ForwarderOptions options_;
    QThread thread_;
    ForwarderWorker* worker_ = nullptr;
    ForwarderState state_;
    std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> backingOff_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> flushCancelled_ = std::make_shared<std::atomic<bool>>(false);
};

// The forwarder of a station (window or command line) to the server of `url`, for Data.db of
// `dataDir` and the local tables whose outbox rows it sends; not started. A refused URL gives
// no forwarder and the reason (never showing a password).
struct MadeForwarder {
    std::unique_ptr<Forwarder> forwarder;
    QString error;
};
MadeForwarder MakeForwarder(const QString& url, const QString& dataDir,
                            QList<TableDescription> tables);

}  // namespace qor::store
