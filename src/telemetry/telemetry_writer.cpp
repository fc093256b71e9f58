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
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and everything written
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.end()));
            queue_.clear();
        }
        Outcome outcome;
        // The CSV lines before the rows: a process killed between the two leaves the CSV file
        // ahead, never behind.
        for (const Entry& e : batch) {
            const CsvAppendResult written = csv.append(e.recordTime, e.t);
            if (!written.ok)
                outcome.csvError = QString::fromUtf8(written.error.data(),
                                                     static_cast<qsizetype>(written.error.size()));
        }
        if (!table) table = std::make_unique<store::SqlTableWriter>(db_, NoModuleTable());
        // Rows with other tags (another module on the port) go in their own transaction.
        for (std::size_t first = 0; first < batch.size();) {
            std::size_t end = first + 1;
            while (end < batch.size() &&
                   batch[end].tags.has_value() == batch[first].tags.has_value() &&
                   (!batch[end].tags ||
                    (batch[end].tags->port == batch[first].tags->port &&
                     batch[end].tags->serialNumber == batch[first].tags->serialNumber)))
                ++end;
            if (batch[first].tags) {
                if (!table->outboxEnabled()) table->enableOutbox(*batch[first].tags);
                table->setOutboxTags(*batch[first].tags);
            }
            QList<QVariantList> rows;
            rows.reserve(static_cast<qsizetype>(end - first));
            for (std::size_t i = first; i < end; ++i) rows.append(NoModuleRow(batch[i].t));
            const QString error = table->insertRows(rows);
            if (error.isEmpty())
                outcome.rowsWritten += end - first;
            else
                outcome.dbError = error;
            first = end;
        }
        if (report_) report_(outcome);
        {
            const std::lock_guard lock(mutex_);
            written_ += batch.size();
        }
        done_.notify_all();
        batch.clear();
    }
    table.reset();
}

}  // namespace qor::telemetry
