#include "telemetry/telemetry_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "telemetry/auto_query_lock.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/cell_statistics.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_view_rules.h"

namespace qor::telemetry {

TelemetryController::TelemetryController(TelemetryService& service, TelemetryPage& page,
                                         AutoQueryPage& autoQueryPage, QObject* lockRoot,
                                         QObject* parent)
    : QObject(parent),
      service_(service),
      page_(page),
      autoQueryPage_(autoQueryPage),
      lockRoot_(lockRoot) {
    TelemetryService::Listener listener;
    listener.decoded = [this](const ModuleTelemetry& t, const std::string& recordTime) {
        showRecord(t, recordTime);
    };
    listener.recorded = [this](const ModuleTelemetry& t) {
        if (autoQueryRunning_) autoQueryPage_.addSample(t, t.SOCHealth);
    };
    service_.setListener(std::move(listener));
    connect(page_.queryButton(), &QPushButton::clicked, this, &TelemetryController::B_QueryClick);
    // The state change, not the click: the keyboard and the accessibility interface's toggle
    // action change the tick without a click, and the tick must always mean the query runs.
    connect(page_.autoQueryBox(), &QCheckBox::toggled, this,
            &TelemetryController::CB_AutoQueryClick);
    connect(page_.queryTimer(), &QTimer::timeout, this, &TelemetryController::Timer1Timer);
}

void TelemetryController::B_QueryClick() {
    service_.sendQuery();
}

void TelemetryController::CB_AutoQueryClick() {
    if (!page_.autoQueryBox()->isChecked()) {
        setAutoQueryRunning(false);
        return;
    }
    if (!service_.session().RequireLogin()) {  // the session shows the refusal
        const QSignalBlocker quiet(page_.autoQueryBox());
        page_.autoQueryBox()->setChecked(false);
        return;
    }
    setAutoQueryRunning(true);
}

void TelemetryController::stopAutoQuery() {
    // Without a run there is no box to untick, and the controls keep the state the view gave
    // them.
    if (!autoQueryRunning_ && !page_.autoQueryBox()->isChecked()) return;
    {
        const QSignalBlocker quiet(page_.autoQueryBox());
        page_.autoQueryBox()->setChecked(false);
    }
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
    service_.sendQuery();
}

void TelemetryController::showRecord(const ModuleTelemetry& t, const std::string& recordTime) {
    page_.showValues(
        TelemetryTexts(t),
        QString::fromLatin1(recordTime.data(), static_cast<qsizetype>(recordTime.size())));
    page_.showOthers(t.Others);
    page_.showCellStatistics(CellStatistics(t.V));
    page_.showBattState(t.BattState);
    page_.showAlarm(t.Alarm);
    page_.showBalance(t.Balance);
    page_.showProtection(t.Protection);
    page_.showFail(t.Fail);
    page_.showSoc(t.SOC, t.SOCHealth, t.DiscTimes, t.TotalDiscSOC);
}

}  // namespace qor::telemetry
