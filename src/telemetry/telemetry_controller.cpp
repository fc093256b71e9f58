#include "telemetry/telemetry_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QPushButton>
#include <QTimer>

#include "telemetry/auto_query_lock.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/cell_statistics.h"
#include "telemetry/telemetry_log.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_view_rules.h"

namespace qor::telemetry {
namespace {

QString LogTimeStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

TelemetryController::TelemetryController(protocol::ProtocolSession& session, TelemetryPage& page,
                                         AutoQueryPage& autoQueryPage, QObject* lockRoot,
                                         QString dataDir, Sinks sinks, QObject* parent)
    : QObject(parent),
      session_(session),
      page_(page),
      autoQueryPage_(autoQueryPage),
      lockRoot_(lockRoot),
      dataDir_(std::move(dataDir)),
      sinks_(std::move(sinks)),
      gbk_("GBK", QStringDecoder::Flag::Stateless) {
    session_.registerHandler(kTelemetryResponse,
                             [this](const protocol::Frame& f) { DecodeDirectTelemetry(f); });
    session_.registerHandler(kModuleMessageResponse,
                             [this](const protocol::Frame& f) { AppendModuleMessage(f); });
    connect(page_.queryButton(), &QPushButton::clicked, this, &TelemetryController::B_QueryClick);
    connect(page_.autoQueryBox(), &QCheckBox::clicked, this,
            &TelemetryController::CB_AutoQueryClick);
    connect(page_.queryTimer(), &QTimer::timeout, this, &TelemetryController::Timer1Timer);
}

TelemetryController::~TelemetryController() = default;

void TelemetryController::B_QueryClick() {
    session_.SendCommand(kQueryRequest);
}

void TelemetryController::CB_AutoQueryClick() {
    if (!page_.autoQueryBox()->isChecked()) {
        setAutoQueryRunning(false);
        return;
    }
    if (!session_.RequireLogin()) {  // the session shows the refusal on the status line
        page_.autoQueryBox()->setChecked(false);
        return;
    }
    setAutoQueryRunning(true);
}

void TelemetryController::stopAutoQuery() {
    // Without a run there is no box to untick, and the controls keep the state the view gave
    // them.
    if (!autoQueryRunning_ && !page_.autoQueryBox()->isChecked()) return;
    page_.autoQueryBox()->setChecked(false);
    setAutoQueryRunning(false);
}

void TelemetryController::setAutoQueryRunning(bool running) {
    QTimer* timer = page_.queryTimer();
    autoQueryRunning_ = running;
    // An interval of 0 left by a tick means the timer never fires again, even when the
    // query is started anew.
    if (running && timer->interval() > 0)
        timer->start();
    else
        timer->stop();
    ApplyAutoQueryLock(lockRoot_, running);
}

void TelemetryController::Timer1Timer() {
    QTimer* timer = page_.queryTimer();
    const int interval = AutoQueryIntervalMs(page_.intervalBox()->currentText().toStdString());
    if (interval <= 0) {
        timer->stop();
        timer->setInterval(0);
    } else if (interval != timer->interval()) {
        timer->setInterval(interval);
    }
    session_.SendCommand(kQueryRequest);
}

TelemetryRecorder& TelemetryController::recorder() {
    if (!recorder_)
        recorder_ = std::make_unique<TelemetryRecorder>(store::DataDbConnection(dataDir_),
                                                        TelemetryCsvPath(dataDir_));
    return *recorder_;
}

void TelemetryController::reportDatabaseError(const QString& text) {
    qCWarning(lcTelemetry) << "NoModule row not stored:" << text;
    if (sinks_.showStatus) sinks_.showStatus(false, text);
    if (sinks_.addResultLine)
        sinks_.addResultLine(QStringLiteral("【%1】  %2").arg(LogTimeStamp(), text),
                             kResultFailureColour);
}

void TelemetryController::DecodeDirectTelemetry(const protocol::Frame& frame) {
    if (frame.address() != 0) return;  // only the module wired directly is shown and stored
    const ModuleTelemetry t = DecodeModuleTelemetry(frame);
    const std::string recordTime = RecordTimeNow();
    const auto texts = TelemetryTexts(t);
    LastStatusWords& last = lastStatusWords_;

    page_.showValues(
        texts, QString::fromLatin1(recordTime.data(), static_cast<qsizetype>(recordTime.size())));
    last.Others = t.Others;
    page_.showOthers(last.Others);
    page_.showCellStatistics(CellStatistics(t.V));
    last.BattState = t.BattState;
    page_.showBattState(last.BattState);
    last.Alarm = t.Alarm;
    page_.showAlarm(last.Alarm);
    last.Balance = t.Balance;
    page_.showBalance(last.Balance);
    last.Protection = t.Protection;
    page_.showProtection(last.Protection);
    last.Fail = t.Fail;
    page_.showFail(last.Fail);
    last.SOC = t.SOC;
    last.SOCHealth = t.SOCHealth;
    last.DiscTimes = t.DiscTimes;
    last.TotalDiscSOC = t.TotalDiscSOC;
    page_.showSoc(last.SOC, last.SOCHealth, last.DiscTimes, last.TotalDiscSOC);

    // A failing CSV file or database is reported and stops nothing else.
    const TelemetryRecorder::Outcome stored = recorder().record(recordTime, t);
    if (!stored.csvError.isEmpty() && sinks_.showStatus) sinks_.showStatus(false, stored.csvError);
    if (!stored.dbError.isEmpty()) reportDatabaseError(stored.dbError);

    if (autoQueryRunning_) autoQueryPage_.addSample(t, last.SOCHealth);

    if (session_.state.VoltageSampleRequested && voltageHook_) voltageHook_(t);
    if (session_.state.CurrentSampleRequested && currentHook_) currentHook_(t);
}

void TelemetryController::AppendModuleMessage(const protocol::Frame& frame) {
    if (frame.address() != 0) return;
    const std::string bytes = ModuleMessageBytes(frame);
    const QString text =
        gbk_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (sinks_.addResultLine)
        sinks_.addResultLine(QStringLiteral("【%1】%2").arg(LogTimeStamp(), text),
                             kResultSuccessColour);
}

}  // namespace qor::telemetry
