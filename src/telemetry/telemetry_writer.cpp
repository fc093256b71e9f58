#include "telemetry/telemetry_writer.h"

#include <QList>
#include <QVariantList>
#include <chrono>
#include <memory>
#include <vector>

#include "telemetry/telemetry_record_store.h"

namespace qor::telemetry {

TelemetryWriter::TelemetryWriter(store::Connection db, QString csvPath, Report report)
    : db_(std::move(db)), csvPath_(std::move(csvPath)), report_(std::move(report)) {
    thread_ = std::thread([this] { run(); });
}

TelemetryWriter::~TelemetryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TelemetryWriter::enqueue(std::string recordTime, const ModuleTelemetry& t,
                              std::optional<store::OutboxTags> tags) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({std::move(recordTime), t, std::move(tags)});
        ++queued_;
    }
    wake_.notify_one();
}

bool TelemetryWriter::flush(int timeoutMs) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return written_ >= target; });
}

void TelemetryWriter::run() {
    // The database connection lives and dies on this thread, as Qt's SQL connections must.
    TelemetryCsv csv(csvPath_);
    std::unique_ptr<store::SqlTableWriter> table;
    std::vector<Entry> batch;
    for (;;) {
        bool closing = false;
        {
            std::unique_lock lock(mutex_);
            const auto due = [&] { return stopping_ || !queue_.empty(); };
            if (held_.empty())
                wake_.wait(lock, due);
            else
                wake_.wait_for(lock, std::chrono::milliseconds(kHeldRetryMs), due);
            closing = stopping_ && queue_.empty();
            if (closing && held_.empty()) break;  // stopping, and everything written
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        Outcome outcome;
        // The CSV lines before the rows: a process killed between the two leaves the CSV file
        // ahead, never behind.
        for (const Entry& e : batch) {
            const CsvAppendResult written = csv.append(e.recordTime, e.t);
            if (!written.ok) {
                ++outcome.csvLinesFailed;
                outcome.csvError = QString::fromUtf8(written.error.data(),
                                                     static_cast<qsizetype>(written.error.size()));
                outcome.csvReason = written.reason;
            }
        }
        // Rows held by a lock go first, so Data.db keeps the order of the records.
        const std::size_t fresh = batch.size();
        for (Entry& e : batch) held_.push_back(std::move(e));
        batch.clear();
        std::uint64_t dropped = 0;
        while (held_.size() > kHeldRowsMax) {
            held_.pop_front();
            ++dropped;
        }
        if (!table) table = std::make_unique<store::SqlTableWriter>(db_, NoModuleTable());
        std::size_t finished = 0;  // rows of held_ written or dropped for good
        // Rows with other tags (another module on the port) go in their own transaction.
        for (std::size_t first = 0; first < held_.size();) {
            std::size_t end = first + 1;
            while (end < held_.size() &&
                   held_[end].tags.has_value() == held_[first].tags.has_value() &&
                   (!held_[end].tags ||
                    (held_[end].tags->port == held_[first].tags->port &&
                     held_[end].tags->serialNumber == held_[first].tags->serialNumber)))
                ++end;
            if (held_[first].tags) {
                if (!table->outboxEnabled()) table->enableOutbox(*held_[first].tags);
                table->setOutboxTags(*held_[first].tags);
            }
            QList<QVariantList> rows;
            rows.reserve(static_cast<qsizetype>(end - first));
            for (std::size_t i = first; i < end; ++i) rows.append(NoModuleRow(held_[i].t));
            const QString error = table->insertRows(rows);
            if (error.isEmpty()) {
                outcome.rowsWritten += end - first;
            } else if (table->lastFailureBusy() && !closing) {
                // Another program holds Data.db: these rows and the rest wait for it.
                break;
            } else {
                outcome.dbError = error;
                outcome.rowsFailed += end - first;
            }
            finished = end;
            first = end;
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(finished));
        outcome.csvLines = fresh;
        outcome.rowsFinished = finished + dropped;
        outcome.rowsFailed += dropped;
        outcome.rowsHeld = held_.size();
        if (dropped > 0 && outcome.dbError.isEmpty())
            outcome.dbError =
                QStringLiteral("Data.db stayed locked: %1 rows held longest dropped").arg(dropped);
        if (report_ && (fresh > 0 || outcome.rowsFinished > 0)) report_(outcome);
        {
            const std::lock_guard lock(mutex_);
            // A record counts once its row is in Data.db or given up; a held one does not yet.
            written_ += finished + dropped;
        }
        done_.notify_all();
    }
    table.reset();
}

}  // namespace qor::telemetry
