#include "telemetry/telemetry_service.h"

#include "common/tr.h"

#include <QDateTime>

#include "common/text_codec.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_log.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_writer.h"

namespace qor::telemetry {
namespace {

QString LogTimeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

TelemetryService::TelemetryService(protocol::ProtocolSession& session, QString dataDir, Sinks sinks,
                                   QObject* parent)
    : QObject(parent), session_(session), dataDir_(std::move(dataDir)), sinks_(std::move(sinks)) {
    // The session hands over both answers only from bus address 0: only the module wired
    // directly is shown and stored.
    session_.onAnswer(kTelemetryAnswer, [this](const ModuleTelemetry& t) { DirectTelemetry(t); });
    session_.onAnswer(kModuleMessageAnswer,
                      [this](const std::string& bytes) { AppendModuleMessage(bytes); });
}

TelemetryService::~TelemetryService() {
    // The session may outlive the service (a command-line run closes its records, then
    // waits for the server and logs out): what arrives after this reaches no handler.
    session_.registerHandler(kTelemetryAnswer.response, {});
    session_.registerHandler(kModuleMessageAnswer.response, {});
    // Every queued record is written before the files close.
    writer_.reset();
    deliverReports();
}

bool TelemetryService::sendQuery() {
    return session_.SendCommand(kQueryRequest);
}

TelemetryWriter& TelemetryService::writer() {
    if (!writer_) {
        // The report comes on the writer thread: the forwarder may be told from any thread;
        // the status line and the result log are told here, on this object's thread.
        writer_ = std::make_unique<TelemetryWriter>(
            store::DataDbConnection(dataDir_), TelemetryCsvPath(dataDir_),
            [this, forwarder = forwarder_](const TelemetryWriter::Outcome& outcome) {
                if (forwarder && outcome.rowsWritten > 0) forwarder->rowsAdded();
                {
                    const std::lock_guard lock(reportsMutex_);
                    reports_.push_back({outcome.csvError,
                                        outcome.csvReason,
                                        outcome.dbError,
                                        {outcome.csvLines, outcome.csvLinesFailed,
                                         outcome.rowsFinished, outcome.rowsFailed}});
                }
                QMetaObject::invokeMethod(
                    this, [this] { deliverReports(); }, Qt::QueuedConnection);
            });
    }
    return *writer_;
}

void TelemetryService::deliverReports() {
    std::vector<BatchReport> reports;
    {
        const std::lock_guard lock(reportsMutex_);
        reports.swap(reports_);
    }
    for (const BatchReport& r : reports) {
        if (r.counts.csvLines > 0)
            reportStore(csvFailing_, r.csvError, r.csvReason, kCsvRecoveredText);
        if (r.counts.rows > 0) reportStore(databaseFailing_, r.dbError, {}, kDatabaseRecoveredText);
        if (sinks_.stored) sinks_.stored(r.counts);
    }
}

bool TelemetryService::flushRecords(int timeoutMs) {
    const bool flushed = !writer_ || writer_->flush(timeoutMs);
    deliverReports();
    return flushed;
}

void TelemetryService::setForwarder(store::Forwarder* forwarder,
                                    std::function<store::OutboxTags()> tags) {
    // Before the first record: the writer thread takes the forwarder when it starts.
    Q_ASSERT(!writer_);
    forwarder_ = forwarder;
    tags_ = std::move(tags);
}

void TelemetryService::reportStore(bool& failing, const QString& error, const QString& reason,
                                   const QString& recoveredText) {
    if (error.isEmpty() == !failing) return;  // no change since the last record
    failing = !error.isEmpty();
    // The system's reason (a full disk, a folder where the file should be) after the text.
    const QString tail = failing && !reason.isEmpty() ? QStringLiteral(" ") + reason : QString();
    const QString text = (failing ? error : recoveredText) + tail;
    if (failing) qCWarning(lcTelemetry) << "record not stored:" << text;
    // The status line and the result log speak the window's language; the log's files get
    // the source text.
    const QString shown = common::Tr("telemetry", failing ? error : recoveredText) + tail;
    if (sinks_.showStatus) sinks_.showStatus(!failing, shown);
    if (sinks_.addResultLine) {
        const QString stamp = LogTimeStamp();
        sinks_.addResultLine({QStringLiteral("【%1】  %2").arg(stamp, text),
                              QStringLiteral("【%1】  %2").arg(stamp, shown)},
                             failing ? kResultFailureColour : kResultSuccessColour);
    }
}

void TelemetryService::DirectTelemetry(const ModuleTelemetry& t) {
    const std::string recordTime = RecordTimeNow();
    last_ = t;
    if (listener_.decoded) listener_.decoded(t, recordTime);

    // Written on the writer thread; a failing CSV file or database is reported when it
    // fails and stops nothing else.
    std::optional<store::OutboxTags> tags;
    if (forwarder_) tags = tags_ ? tags_() : store::OutboxTags{};
    writer().enqueue(recordTime, t, std::move(tags));

    if (listener_.recorded) listener_.recorded(t);
    if (!observers_.empty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const RecordObserver& observer : observers_) observer(t, now);
    }

    if (session_.state.VoltageSampleRequested && voltageHook_) voltageHook_(t);
    if (session_.state.CurrentSampleRequested && currentHook_) currentHook_(t);
}

void TelemetryService::AppendModuleMessage(const std::string& bytes) {
    const QString text =
        common::FromGbk(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (sinks_.addResultLine)
        // The module's own text: the same in either language.
        sinks_.addResultLine(
            common::LogLine::Same(QStringLiteral("【%1】%2").arg(LogTimeStamp(), text)),
            kResultSuccessColour);
}

}  // namespace qor::telemetry
