#include "telemetry/telemetry_service.h"

#include "common/tr.h"

#include <QDateTime>

#include "common/text_codec.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_log.h"
#include "telemetry/telemetry_record_store.h"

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

TelemetryService::~TelemetryService() = default;

bool TelemetryService::sendQuery() {
    return session_.SendCommand(kQueryRequest);
}

TelemetryRecorder& TelemetryService::recorder() {
    if (!recorder_) {
        recorder_ = std::make_unique<TelemetryRecorder>(store::DataDbConnection(dataDir_),
                                                        TelemetryCsvPath(dataDir_));
        if (forwarder_) recorder_->table().enableOutbox({});
    }
    return *recorder_;
}

void TelemetryService::setForwarder(store::Forwarder* forwarder,
                                    std::function<store::OutboxTags()> tags) {
    forwarder_ = forwarder;
    tags_ = std::move(tags);
    if (forwarder_ && recorder_) recorder_->table().enableOutbox({});
}

void TelemetryService::reportStore(bool& failing, const QString& error,
                                   const QString& recoveredText) {
    if (error.isEmpty() == !failing) return;  // no change since the last record
    failing = !error.isEmpty();
    const QString text = failing ? error : recoveredText;
    if (failing) qCWarning(lcTelemetry) << "record not stored:" << text;
    // The status line and the result log speak the window's language; the log's files get
    // the source text.
    const QString shown = common::Tr("telemetry", text);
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

    // A failing CSV file or database is reported and stops nothing else.
    // The CSV line is written before the database row: a process killed between the two
    // leaves the CSV file one record ahead, never behind.
    if (forwarder_ && tags_) recorder().table().setOutboxTags(tags_());
    const TelemetryRecorder::Outcome stored = recorder().record(recordTime, t);
    if (forwarder_ && stored.dbError.isEmpty()) forwarder_->rowsAdded();
    reportStore(csvFailing_, stored.csvError, kCsvRecoveredText);
    reportStore(databaseFailing_, stored.dbError, kDatabaseRecoveredText);

    if (listener_.recorded) listener_.recorded(t);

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
