#include "cli/record_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/interrupt.h"
#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "common/whole_file.h"
#include "protocol/codes.h"
#include "records/read_progress.h"
#include "records/record_csv.h"
#include "records/record_log.h"
#include "records/record_store.h"

namespace qor::cli {
namespace {

// True for standard output ("-") and anything that is there but not a regular file.
bool IsSpecialTarget(const QString& file) {
    struct stat st {};
    return file == QLatin1String("-") ||
           (::stat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode));
}

// The partial file's name: "x.csv" -> "x.partial.csv"; for a device, FIFO or standard output
// a file in the temporary folder.
QString PartialName(const QString& file) {
    if (IsSpecialTarget(file))
        return QDir::tempPath() + QStringLiteral("/qorbms-%1.partial.csv").arg(::getpid());
    return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
               ? file.left(file.size() - 4) + QStringLiteral(".partial.csv")
               : file + QStringLiteral(".partial");
}

Message StoppedBy(int signal) {
    return Message(QOR_TEXT("cli", "被 %1 停止"), {SignalName(signal)});
}

// A failed write into the partial file, with the system's reason.
Outcome WriteFailure(const QFile& file) {
    return {kExitLocalWrite,
            Message(QOR_TEXT("cli", "无法写入 %1：%2"), {file.fileName(), file.errorString()}),
            {},
            0};
}

// The largest partial file copied into a device, FIFO or standard output: 65,535 records of
// about 100 bytes a row are under 7 MB.
constexpr qint64 kPartialFileLimit = 64 * 1024 * 1024;

// The complete partial file becomes `target`: synced, then renamed over a regular (or missing)
// file in one step, or copied into a device, FIFO or standard output ("-"), which are never
// replaced. An error text, or empty.
Message Deliver(const QString& partial, const QString& target) {
    const QByteArray name = QFile::encodeName(partial);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return Message(QOR_TEXT("cli", "无法同步 %1：%2"), {partial, reason});
    }
    ::close(fd);
    const QByteArray targetName = QFile::encodeName(target);
    if (!IsSpecialTarget(target)) {
        if (::rename(name.constData(), targetName.constData()) != 0)
            return Message(QOR_TEXT("cli", "无法把 %1 改名为 %2：%3"),
                           {partial, target, std::strerror(errno)});
        return {};
    }
    const common::FileRead read =
        common::ReadFileBounded(partial, kPartialFileLimit, common::FileOrigin::Found);
    if (!read) return Message(QOR_TEXT("cli", "无法读取 %1：%2"), {partial, read.error});
    const std::optional<QByteArray>& bytes = read.bytes;
    const common::FileWriteResult written = common::ReplaceFileContents(target, *bytes);
    if (!written.ok) return Message(QOR_TEXT("cli", "无法写入 %1：%2"), {target, written.error});
    QFile::remove(partial);
    return {};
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
        r.outcome = WriteFailure(file);
        return r;
    }
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    QElapsedTimer clock;
    clock.start();
    Outcome frame = payload.empty() ? link.command(request) : link.request(request, payload);
    for (;;) {
        if (!frame.ok()) {
            const int signal = InterruptSignals::received();
            r.outcome =
                signal == 0 ? frame : Outcome{InterruptedExit(signal), StoppedBy(signal), {}, 0};
            break;
        }
        const records::BatchApplied applied = decode(log, frame.view());
        r.total = log.rowCount();
        if (!csv.flush(log, applied.complete)) {
            r.outcome = WriteFailure(file);
            break;
        }
        r.records += applied.rowsWritten;
        if (const int signal = InterruptSignals::received(); signal != 0 && !applied.complete) {
            // The rows that are in stay in the partial file.
            r.outcome = {InterruptedExit(signal), StoppedBy(signal), {}, 0};
            break;
        }
        const std::size_t filled = r.records;
        if (progress) {
            const records::ReadProgressLine line = records::DescribeReadProgress(
                records::EstimateReadProgress(filled, r.total, clock.elapsed(), 0));
            std::vector<Message> numbers(line.numbers.begin(), line.numbers.end());
            err << "\r" << Message(line.text, std::move(numbers)).shown() << "   " << std::flush;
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
        r.outcome = {kExitLocalWrite,
                     Message(QOR_TEXT("cli", "无法写入 %1：%2"), {partial, file.errorString()}),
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
        r.outcome.message += Message(QOR_TEXT("cli", "；%2 条记录中的 %1 条在 %3 中"),
                                     {r.records, r.total, partial});
        if (r.outcome.exit == kExitOk) r.outcome.exit = kExitRefused;
        return r;
    }
    if (Message problem = Deliver(partial, target); !problem.empty()) {
        r.complete = false;
        r.outcome = {kExitLocalWrite, std::move(problem), {}, 0};
    }
    return r;
}

}  // namespace qor::cli
