/*
 * Builds the MQTT and metrics monitors with their status-bar panels, then passes every telemetry
 * record and every change of the module's identity (port, serial number, version) to each sink in
 * sinks_. A monitor whose options or listen address are refused gets only a panel that shows the
 * error and adds no sink. With MQTT, loginChanged starts a chain: after a login the serial number
 * is asked for, and when a new serial arrives the version is asked for. Each request is deferred
 * to the event loop through the session, so it goes out after the current answer has been handled.
 */
#include "app/monitoring_panel.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "common/ini_file.h"
#include "monitoring/metrics_service.h"
#include "monitoring/mqtt_publisher.h"
#include "protocol/codes.h"
#include "protocol/session.h"
#include "telemetry/telemetry_service.h"
#include "widgets/captions.h"
#include "widgets/elided_label.h"

namespace qor::app {
namespace {

// The status bar becomes the label's parent; permanent widgets sit at the bar's right, after those
// added before.
QLabel* AddPanel(QStatusBar* bar, const char* name) {
    auto* label = new widgets::ElidedLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addPermanentWidget(label);
    return label;
}

}  // namespace

// A non-empty command-line argument wins over the ini value; for example, with no --mqtt and
// [Mqtt] url=X in the file, mqttUrl is X. The ini is read even when both arguments are given.
MonitoringOptions MonitoringOptionsOf(const QString& mqttArgument, const QString& metricsArgument,
                                      const QString& iniPath) {
    MonitoringOptions o;
    o.iniPath = iniPath;
    common::IniFile ini(iniPath);
    ini.load();
    o.mqttUrl = !mqttArgument.isEmpty()
                    ? mqttArgument
                    : ini.readString(QStringLiteral("Mqtt"), QStringLiteral("url"));
    o.metricsListen = !metricsArgument.isEmpty()
                          ? metricsArgument
                          : ini.readString(QStringLiteral("Metrics"), QStringLiteral("listen"));
    return o;
}

MonitoringPanel::MonitoringPanel(QStatusBar* bar, MonitoringOptions options,
                                 protocol::ProtocolSession& session)
    : session_(session), options_(std::move(options)) {
    // Starts with no serial number and no port; setPort fills the port in later.
    identity_ = monitoring::MakeIdentity({}, {});
    if (!options_.mqttUrl.isEmpty()) setUpMqtt(bar);
    if (!options_.metricsListen.isEmpty()) setUpMetrics(bar);
}

void MonitoringPanel::setUpMqtt(QStatusBar* bar) {
    mqttLabel_ = AddPanel(bar, "StatusBar1_Mqtt");
    monitoring::MqttPublisherOptions o;
    // The other MQTT settings come from the ini, but the URL is the one already resolved from the
    // argument or the ini.
    o.mqtt = monitoring::MqttOptionsFromSettings(options_.iniPath);
    o.mqtt.url = options_.mqttUrl;
    // Published only under the module's serial number, read after each login.
    o.waitForSerial = true;
    // Refused options leave mqtt_ null and add no sink, so records and identity changes never
    // reach an MQTT publisher.
    if (const QString error = monitoring::CheckMqttOptions(o.mqtt); !error.isEmpty()) {
        // The window goes on without the publisher; the panel says why.
        mqttLabel_->setText(error);
        mqttLabel_->setToolTip(error);
        return;
    }
    // The state is copied into a queued call, so showMqtt runs later in this object's event loop
    // rather than inside the publisher's callback.
    auto publisher = std::make_unique<monitoring::MqttPublisher>(
        o, identity_, [this](const monitoring::MqttState& state) {
            QMetaObject::invokeMethod(
                this, [this, state] { showMqtt(state); }, Qt::QueuedConnection);
        });
    mqtt_ = publisher.get();
    sinks_.push_back(std::move(publisher));
    mqttLabel_->setToolTip(monitoring::MqttUrlShown(o.mqtt.url));
    mqtt_->start();
    // Nothing is published before a login has read the serial number.
    monitoring::MqttState waiting;
    waiting.link = monitoring::MqttLink::WaitingForSerial;
    showMqtt(waiting);
}

void MonitoringPanel::showMqtt(const monitoring::MqttState& state) {
    // Bound like a caption, so the panel follows a language change before the next state.
    widgets::BindCaption(mqttLabel_, QStringLiteral("state"), [this, state] {
        QString text;
        switch (state.link) {
            case monitoring::MqttLink::Connected:
                text = widgets::Tr(QOR_TEXT("TMainForm", "MQTT：已连接"));
                break;
            case monitoring::MqttLink::WaitingForSerial:
                text = widgets::Tr(QOR_TEXT("TMainForm", "MQTT：等待序列号"));
                break;
            case monitoring::MqttLink::Connecting:
                // While connecting, a reported error replaces the plain "connecting" text.
                text = state.error.isEmpty()
                           ? widgets::Tr(QOR_TEXT("TMainForm", "MQTT：正在连接"))
                           : widgets::Tr(QOR_TEXT("TMainForm", "MQTT：%1"), {state.error});
                break;
            case monitoring::MqttLink::Stopped:
                text = widgets::Tr(QOR_TEXT("TMainForm", "MQTT：已停止"));
                break;
        }
        mqttLabel_->setText(text);
    });
}

void MonitoringPanel::setUpMetrics(QStatusBar* bar) {
    metricsLabel_ = AddPanel(bar, "StatusBar1_Metrics");
    const monitoring::ParsedListen listen = monitoring::ParseListenAddress(options_.metricsListen);
    QString error = listen.error;
    auto metrics = std::make_unique<monitoring::MetricsService>();
    // listen is tried only when parsing gave an address; it returns an empty string on success,
    // otherwise the reason.
    if (listen.address) error = metrics->listen(*listen.address);
    if (!error.isEmpty()) {
        // The window goes on without the endpoint; the panel says why.
        metricsLabel_->setText(error);
        metricsLabel_->setToolTip(error);
        return;
    }
    const QString where = listen.address->text();
    widgets::BindCaption(metricsLabel_, QStringLiteral("state"), [this, where] {
        metricsLabel_->setText(widgets::Tr(QOR_TEXT("TMainForm", "指标：%1"), {where}));
    });
    metricsLabel_->setToolTip(QStringLiteral("http://%1/metrics").arg(where));
    metrics_ = metrics.get();
    sinks_.push_back(std::move(metrics));
}

MonitoringPanel::~MonitoringPanel() {
    stop();
}

void MonitoringPanel::attach(telemetry::TelemetryService& service) {
    // Each record goes to every sink in the order they were added: MQTT first, then metrics.
    service.addRecordObserver([this](const telemetry::ModuleTelemetry& t, qint64 epochMs) {
        for (const auto& sink : sinks_) sink->answer(t, epochMs);
    });
}

void MonitoringPanel::tellIdentity() {
    // The identity is rebuilt by MakeIdentity from its own three fields before every sink is told.
    identity_ =
        monitoring::MakeIdentity(identity_.serialNumber, identity_.portPath, identity_.version);
    for (const auto& sink : sinks_) sink->setIdentity(identity_);
}

void MonitoringPanel::setPort(const QString& port) {
    // Another module may hang on the port now: nothing of the last one is known.
    identity_ = monitoring::MakeIdentity({}, port);
    tellIdentity();
}

void MonitoringPanel::setSerialNumber(const QString& serial) {
    // A serial equal to the known one returns early, so no identity is sent and the pending
    // version request is neither sent nor cleared.
    if (serial == identity_.serialNumber) return;
    identity_.serialNumber = serial;
    tellIdentity();
    if (versionWanted_) {
        versionWanted_ = false;
        // After the serial number's answer is done with, as a click would send it.
        QTimer::singleShot(0, this, [this] { session_.SendCommand(protocol::code::kVersion); });
    }
}

void MonitoringPanel::setVersion(const QString& version) {
    if (version == identity_.version) return;
    identity_.version = version;
    tellIdentity();
}

void MonitoringPanel::loginChanged(bool loggedIn) {
    // Cleared on every change, so a logout or a setup without MQTT leaves nothing pending.
    versionWanted_ = false;
    if (!loggedIn || options_.mqttUrl.isEmpty()) return;
    // After the login's answer is done with, as a click would send it.
    versionWanted_ = true;
    QTimer::singleShot(0, this, [this] {
        // When the request cannot be sent, the flag is cleared so that a serial arriving later
        // does not trigger a version request.
        if (!session_.SendCommand(protocol::code::kReadSerial)) versionWanted_ = false;
    });
}

void MonitoringPanel::stop() {
    for (const auto& sink : sinks_) sink->stop();
}

}  // namespace qor::app
