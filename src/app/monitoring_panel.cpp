#include "app/monitoring_panel.h"

#include <QLabel>
#include <QStatusBar>

#include "common/ini_file.h"
#include "monitoring/metrics_service.h"
#include "protocol/codes.h"
#include "protocol/session.h"
#include "telemetry/telemetry_service.h"
#include "widgets/captions.h"

namespace qor::app {
namespace {

QLabel* AddPanel(QStatusBar* bar, const char* name) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(label);
    return label;
}

}  // namespace

MonitoringOptions MonitoringOptionsOf(const QString& mqttArgument, const QString& metricsArgument,
                                      const QString& iniPath) {
    MonitoringOptions o;
    o.iniPath = iniPath;
    common::IniFile ini(iniPath);
    ini.load();
    o.mqttUrl = !mqttArgument.isEmpty() ? mqttArgument
                                        : ini.readString(QStringLiteral("Mqtt"), QStringLiteral("url"));
    o.metricsListen = !metricsArgument.isEmpty()
                          ? metricsArgument
                          : ini.readString(QStringLiteral("Metrics"), QStringLiteral("listen"));
    return o;
}

MonitoringPanel::MonitoringPanel(QStatusBar* bar, MonitoringOptions options,
                                 protocol::ProtocolSession& session)
    : session_(session), options_(std::move(options)) {
    identity_ = monitoring::MakeIdentity({}, {});
    if (!options_.metricsListen.isEmpty()) {
        metricsLabel_ = AddPanel(bar, "StatusBar1_Metrics");
        const monitoring::ParsedListen listen = monitoring::ParseListenAddress(options_.metricsListen);
        QString error = listen.error;
        auto metrics = std::make_unique<monitoring::MetricsService>();
        if (listen.address) error = metrics->listen(*listen.address);
        if (error.isEmpty()) {
            const QString where = listen.address->text();
            widgets::BindCaption(metricsLabel_, QStringLiteral("state"), [this, where] {
                metricsLabel_->setText(widgets::Tr(QOR_TEXT("TMainForm", "指标：%1"), {where}));
            });
            metricsLabel_->setToolTip(QStringLiteral("http://%1/metrics").arg(where));
            metrics_ = metrics.get();
            sinks_.push_back(std::move(metrics));
        } else {
            // The window goes on without the endpoint; the panel says why.
            metricsLabel_->setText(error);
            metricsLabel_->setToolTip(error);
        }
    }
}

MonitoringPanel::~MonitoringPanel() {
    stop();
}

void MonitoringPanel::attach(telemetry::TelemetryService& service) {
    service.addRecordObserver([this](const telemetry::ModuleTelemetry& t, qint64 epochMs) {
        for (const auto& sink : sinks_) sink->answer(t, epochMs);
    });
}

void MonitoringPanel::tellIdentity() {
    identity_ = monitoring::MakeIdentity(identity_.serialNumber, identity_.portPath,
                                         identity_.version);
    for (const auto& sink : sinks_) sink->setIdentity(identity_);
}

void MonitoringPanel::setPort(const QString& port) {
    // Another module may hang on the port now: nothing of the last one is known.
    identity_ = monitoring::MakeIdentity({}, port);
    tellIdentity();
}

void MonitoringPanel::setSerialNumber(const QString& serial) {
    if (serial == identity_.serialNumber) return;
    identity_.serialNumber = serial;
    tellIdentity();
    if (versionWanted_) {
        versionWanted_ = false;
        session_.SendCommand(protocol::code::kVersion);
    }
}

void MonitoringPanel::setVersion(const QString& version) {
    if (version == identity_.version) return;
    identity_.version = version;
    tellIdentity();
}

void MonitoringPanel::loginChanged(bool loggedIn) {
    versionWanted_ = false;
    if (!loggedIn || options_.mqttUrl.isEmpty()) return;
    versionWanted_ = session_.SendCommand(protocol::code::kReadSerial);
}

void MonitoringPanel::stop() {
    for (const auto& sink : sinks_) sink->stop();
}

}  // namespace qor::app
