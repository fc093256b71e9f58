#include "bms/adc_feature.h"

#include "common/tr.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>

#include "bms/adc_page.h"
#include "bms/adc_readings.h"
#include "protocol/codes.h"
#include "widgets/control_names.h"
#include "widgets/named_controls.h"

namespace qor::bms {

namespace {

// Lives as long as the page (its QObject parent).
class AdcController : public QObject {
  public:
    AdcController(widgets::Host& host, AdcPage& page) : QObject(&page), host_(host), page_(page) {
        connect(page_.readButton(), &QPushButton::clicked, this, &AdcController::B_ReadADCClick);
        // The state change, not the click: the keyboard and the accessibility interface's
        // toggle action change the tick without a click.
        connect(page_.autoReadBox(), &QCheckBox::toggled, this,
                &AdcController::CB_AutoReadADCClick);
        connect(page_.timer(), &QTimer::timeout, this, &AdcController::Timer2Timer);
        host_.session().onAnswer(kAdcAnswer, [this](const AdcCounts& counts) { decoded(counts); });
    }

    void B_ReadADCClick() { host_.session().SendCommand(protocol::code::kAdc); }
    void Timer2Timer() { host_.session().SendCommand(protocol::code::kAdc); }

    void CB_AutoReadADCClick() {
        if (!page_.autoReadBox()->isChecked()) {
            stop();
            return;
        }
        if (!host_.session().state.LoggedIn) {
            host_.ShowStatus(false, common::Tr(QOR_TEXT("bms", "尚未连接，无法自动查询！")));
            const QSignalBlocker quiet(page_.autoReadBox());
            page_.autoReadBox()->setChecked(false);
            return;
        }
        start();
    }

    // Ends a running periodic reading exactly as unticking the box does (the port went
    // away); nothing happens while none runs, so the controls keep the state a view gave them.
    void stopIfRunning() {
        if (!logging_ && !page_.autoReadBox()->isChecked()) return;
        {
            const QSignalBlocker quiet(page_.autoReadBox());
            page_.autoReadBox()->setChecked(false);
        }
        stop();
    }

    // Shut-down: the log is closed and no request goes out any more.
    void closeLog() {
        page_.timer()->stop();
        logging_ = false;
        log_.close();
    }

  private:
    void start() {
        lock(true);
        // An interval of 0 or below leaves the timer stopped: no request goes out.
        const int interval = AdcReadIntervalMs(page_.intervalEdit()->text());
        if (interval > 0)
            page_.timer()->start(interval);
        else
            page_.timer()->stop();
        logging_ = true;
        const AdcLog::Opened opened = log_.open(AdcLogPath(host_.dataDir(), QDate::currentDate()));
        const QString failure = AdcLogOpenFailureText(opened);
        if (!failure.isEmpty()) host_.ShowStatus(false, failure);
    }

    void stop() {
        closeLog();
        lock(false);
        widgets::SetEnabledByName(host_.controlRoot(), widgets::kAdcReadBox.name, true);
    }

    void lock(bool running) {
        for (const widgets::ControlName& control : widgets::kAdcReadLocked)
            widgets::SetEnabledByName(host_.controlRoot(), control.name, !running);
    }

    void decoded(const AdcCounts& counts) {
        page_.showCounts(counts);
        if (!logging_ || !log_.isOpen()) return;
        const std::array<QString, kAdcCount> texts = page_.cellTexts();
        log_.writeLine(AdcLogFields(QTime::currentTime(), texts));
    }

    widgets::Host& host_;
    AdcPage& page_;
    AdcLog log_;
    bool logging_ = false;
};

}  // namespace

widgets::FeaturePages MakeAdcFeature(widgets::Host& host) {
    auto* page = new AdcPage;
    auto* controller = new AdcController(host, *page);
    host.addPortLostHook([controller] { controller->stopIfRunning(); });
    host.addCloseHook([controller] { controller->closeLog(); });
    return {{page}};
}

}  // namespace qor::bms
