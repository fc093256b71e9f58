// The records' writer thread: NoModule.csv and the NoModule table of Data.db (with its Outbox
// row when a server is configured) are written off the reading thread. The reading thread
// only queues the record; the writer takes whatever waits, writes the CSV lines first and
// then the rows in one transaction, and reports how it went. Nothing queued is lost: closing
// the writer waits until every queued record is written. While nothing waits the thread
// sleeps on a condition variable (no timer, no wake-up).
//
// A row that meets another program's lock on Data.db for longer than the busy time-out is
// held, not dropped: the rows held wait (at most kHeldRowsMax of them) and are written first,
// in order, when the lock goes; the writer tries again every kHeldRetryMs. Only a row that
// can never be written (not a database, a wrong table, a full disk) is told and dropped.
// Closing the writer tries the held rows once more; what still cannot be written then is
// told (dbError) and dropped.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "store/outbox.h"
#include "store/sql_table_writer.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

// The most rows held while Data.db is locked: an hour of records at ten a second. Past it the
// oldest held row is dropped and told.
inline constexpr std::size_t kHeldRowsMax = 36000;
// How often the held rows are tried again while no new record comes.
inline constexpr int kHeldRetryMs = 1000;

class TelemetryWriter {
  public:
    // How the last batch went; empty texts for a store that wrote.
    struct Outcome {
        QString csvError;   // the status-line text of a CSV file that could not be written
        QString csvReason;  // the system's reason for it
        QString dbError;    // the database's own text
        std::uint64_t rowsWritten = 0;   // rows of this batch (and held ones) now in Data.db
        std::uint64_t rowsHeld = 0;      // rows waiting for a lock on Data.db to go
        std::size_t csvLines = 0;        // CSV lines this batch tried (csvError is about them)
        std::uint64_t rowsFinished = 0;  // rows written or given up (dbError is about them)
        std::size_t csvLinesFailed = 0;
        std::uint64_t rowsFailed = 0;  // rows given up
    };
    // Called on the writer thread after each batch.
    using Report = std::function<void(const Outcome&)>;

    TelemetryWriter(store::Connection db, QString csvPath, Report report);
    // Writes what waits, then ends the thread.
    ~TelemetryWriter();
    TelemetryWriter(const TelemetryWriter&) = delete;
    TelemetryWriter& operator=(const TelemetryWriter&) = delete;

    // Any thread; returns at once. `tags`: every row goes with its Outbox row, so tagged.
    void enqueue(std::string recordTime, const ModuleTelemetry& t,
                 std::optional<store::OutboxTags> tags);
    // Waits until every record queued so far is written (and reported); false after
    // `timeoutMs`.
    bool flush(int timeoutMs);

  private:
    struct Entry {
        std::string recordTime;
        ModuleTelemetry t;
        std::optional<store::OutboxTags> tags;
    };
    void run();

    store::Connection db_;
    QString csvPath_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Entry> queue_;
    std::deque<Entry> held_;     // written to the CSV file, waiting for Data.db (writer thread)
    std::uint64_t queued_ = 0;   // records ever queued
    std::uint64_t written_ = 0;  // records whose row is in Data.db or was given up
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qor::telemetry
