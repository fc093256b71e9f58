#include "telemetry/telemetry_service.h"

#include <QDateTime>

#include "common/text_codec.h"
#include "store/telemetry_csv.h"
#include "store/telemetry_database.h"
#include "telemetry/telemetry_log.h"

namespace qor::telemetry {
namespace {

QString LogTimeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

TelemetryService::TelemetryService(protocol::ProtocolSession& session, QString dataDir, Sinks sinks,
                                   QObject* parent)
    : QObject(parent), session_(session), dataDir_(std::move(dataDir)), sinks_(std::move(sinks)) {
    session_.registerHandler(kTelemetryResponse,
                             [this](const protocol::Frame& f) { DecodeDirectTelemetry(f); });
    session_.registerHandler(kModuleMessageResponse,
                             [this](const protocol::Frame& f) { AppendModuleMessage(f); });
}

TelemetryService::~TelemetryService() = default;

bool TelemetryService::sendQuery() {
    return session_.SendCommand(kQueryRequest);
}

store::TelemetryDatabase& TelemetryService::database() {
    if (!database_) database_ = std::make_unique<store::TelemetryDatabase>(dataDir_);
    return *database_;
}

void TelemetryService::reportDatabaseError(const QString& text) {
    qCWarning(lcTelemetry) << "NoModule row not stored:" << text;
    if (sinks_.showStatus) sinks_.showStatus(false, text);
    if (sinks_.addResultLine)
        sinks_.addResultLine(QStringLiteral("【%1】  %2").arg(LogTimeStamp(), text),
                             kResultFailureColour);
}

void TelemetryService::DecodeDirectTelemetry(const protocol::Frame& frame) {
    if (frame.address() != 0) return;  // only the module wired directly is shown and stored
    const ModuleTelemetry t = DecodeModuleTelemetry(frame);
    const std::string recordTime = RecordTimeNow();
    last_ = t;
    if (listener_.decoded) listener_.decoded(t, recordTime);

    // A failing CSV file or database is reported and stops nothing else.
    const store::CsvAppendResult csv = store::AppendTelemetryCsv(dataDir_, recordTime, t);
    if (!csv.ok && sinks_.showStatus) sinks_.showStatus(false, FromView(csv.error));
    const QString dbError = database().InsertTelemetryRow(t);
    if (!dbError.isEmpty()) reportDatabaseError(dbError);

    if (listener_.recorded) listener_.recorded(t);

    if (session_.state.VoltageSampleRequested && voltageHook_) voltageHook_(t);
    if (session_.state.CurrentSampleRequested && currentHook_) currentHook_(t);
}

void TelemetryService::AppendModuleMessage(const protocol::Frame& frame) {
    if (frame.address() != 0) return;
    const std::string bytes = ModuleMessageBytes(frame);
    const QString text =
        common::FromGbk(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (sinks_.addResultLine)
        sinks_.addResultLine(QStringLiteral("【%1】%2").arg(LogTimeStamp(), text),
                             kResultSuccessColour);
}

}  // namespace qor::telemetry
