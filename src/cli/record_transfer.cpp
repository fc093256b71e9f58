#include "cli/record_transfer.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <ostream>
#include <span>
#include <string>

#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "protocol/codes.h"
#include "records/record_csv.h"
#include "records/record_log.h"
#include "records/record_store.h"

namespace qor::cli {
namespace {

// The partial file's name: "x.csv" -> "x.partial.csv".
QString PartialName(const QString& file) {
    return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
               ? file.left(file.size() - 4) + QStringLiteral(".partial.csv")
               : file + QStringLiteral(".partial");
}

// A record transfer into a CSV file as the records arrive: the header, then each row as soon
// as it and the rows before it are in. The log keeps the records (about 100 bytes a row).
template <typename Log>
class CsvTransfer {
  public:
    explicit CsvTransfer(QFile& file) : file_(file) {}

    bool start(const Log& log) {
        QString header;
        for (const std::string_view field : log.csvHeader()) {
            header += QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
            header += u',';
        }
        header += QLatin1String(common::kCrLf);
        const QByteArray bytes = common::ToGbk(header);
        return file_.write(bytes) == bytes.size();
    }
    // Writes the rows that are ready; `all`: the empty ones too (the end of the transfer).
    bool flush(const Log& log, bool all) {
        QByteArray block;
        while (next_ <= log.rowCount() && (all || log.at(next_)))
            block += records::RecordCsvLine(log, next_++);
        if (block.isEmpty()) return true;
        return file_.write(block) == block.size() && file_.flush();
    }
    std::size_t written() const { return next_ - 1; }

  private:
    QFile& file_;
    std::size_t next_ = 1;
};

// Requests the records, takes the stream frame by frame into `log` and the CSV file.
template <typename Log, typename Decode>
TransferResult Transfer(ModuleLink& link, Log& log, QFile& file, std::uint8_t request,
                        std::span<const std::uint8_t> payload, std::uint8_t answer, Decode decode,
                        std::ostream& err) {
    TransferResult r;
    CsvTransfer<Log> csv(file);
    if (!csv.start(log)) {
        r.outcome = {kExitUsage, "cannot write " + file.fileName().toStdString(), {}, 0};
        return r;
    }
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    QElapsedTimer clock;
    clock.start();
    Outcome frame = payload.empty() ? link.command(request) : link.request(request, payload);
    for (;;) {
        if (!frame.ok()) {
            r.outcome = frame;
            break;
        }
        const records::BatchApplied applied = decode(log, frame.view());
        r.total = log.rowCount();
        if (!csv.flush(log, applied.complete)) {
            r.outcome = {kExitUsage, "cannot write " + file.fileName().toStdString(), {}, 0};
            break;
        }
        r.records += applied.rowsWritten;
        const std::size_t filled = r.records;
        if (progress) {
            const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
            const double rate = seconds > 0 ? static_cast<double>(filled) / seconds : 0.0;
            const double left =
                rate > 0 ? static_cast<double>(r.total - std::min(filled, r.total)) / rate : 0.0;
            err << "\r" << filled << " / " << r.total << " records, " << static_cast<int>(rate)
                << " per second, " << static_cast<int>(left) << " s left   " << std::flush;
        }
        if (applied.complete) {
            r.complete = true;
            break;
        }
        frame = link.next(answer);
    }
    if (progress) err << "\n";
    return r;
}

}  // namespace

TransferResult RecordsToCsv(ModuleLink& link, bool autoSaved, int last, const QString& target,
                            std::ostream& err, QList<QVariantList>* tableRows) {
    const QString partial = PartialName(target);
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TransferResult r;
        r.outcome = {
            kExitUsage,
            "cannot write " + partial.toStdString() + ": " + file.errorString().toStdString(),
            {},
            0};
        return r;
    }
    namespace c = protocol::code;
    TransferResult r;
    if (autoSaved) {
        records::AutoRecordLog log;
        r = Transfer(
            link, log, file, c::kReadAutoRecords, {}, c::Response(c::kReadAutoRecords),
            [](records::AutoRecordLog& l, const protocol::Frame& f) {
                return l.apply(records::DecodeAutoBatch(f));
            },
            err);
        if (tableRows && r.complete) *tableRows = records::AutoTableRows(log);
    } else {
        records::HistoryLog log;
        const std::uint8_t count[] = {static_cast<std::uint8_t>(last & 0xFF)};
        const bool recent = last > 0;
        r = Transfer(
            link, log, file, recent ? c::kReadRecentHistory : c::kReadHistory,
            recent ? std::span<const std::uint8_t>(count) : std::span<const std::uint8_t>(),
            recent ? c::kRecentHistoryAck : c::kHistoryAck,
            [&link](records::HistoryLog& l, const protocol::Frame& f) {
                const records::HistoryForm form = link.session().state.HistoryLongForm == 1
                                                      ? records::HistoryForm::Long
                                                      : records::HistoryForm::Short;
                return l.apply(records::DecodeHistoryBatch(f, form), form);
            },
            err);
        if (tableRows && r.complete) *tableRows = records::HistoryTableRows(log);
    }
    file.close();
    if (!r.complete) {
        r.outcome.message += "; " + std::to_string(r.records) + " of " + std::to_string(r.total) +
                             " records are in " + partial.toStdString();
        if (r.outcome.exit == kExitOk) r.outcome.exit = kExitRefused;
        return r;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        r.complete = false;
        r.outcome = {kExitUsage,
                     "cannot rename " + partial.toStdString() + " to " + target.toStdString(),
                     {},
                     0};
    }
    return r;
}

}  // namespace qor::cli
