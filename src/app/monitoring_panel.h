// The field monitors of the window: the MQTT publisher and the metrics endpoint, fed by the
// telemetry service like the database forwarder is, each with a status-bar panel after the
// database's ("StatusBar1_Mqtt", "StatusBar1_Metrics"). Made only when one is configured
// ([Mqtt] url= / [Metrics] listen= of ParaSeting.ini, or --mqtt / --metrics). With MQTT, the
// serial number and the version are read after each login, so the module is published under
// its serial number.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "monitoring/module_identity.h"

class QLabel;
class QStatusBar;

namespace qor::protocol {
class ProtocolSession;
}
namespace qor::telemetry {
class TelemetryService;
}
namespace qor::monitoring {
class MetricsService;
class MqttPublisher;
class TelemetrySink;
struct MqttState;
}  // namespace qor::monitoring

namespace qor::app {

struct MonitoringOptions {
    QString mqttUrl;        // empty: no MQTT
    QString metricsListen;  // empty: no metrics
    QString iniPath;        // ParaSeting.ini: the other [Mqtt] keys
};

// The options of the command line (empty when not given) over the settings of `iniPath`.
MonitoringOptions MonitoringOptionsOf(const QString& mqttArgument, const QString& metricsArgument,
                                      const QString& iniPath);

class MonitoringPanel : public QObject {
    Q_OBJECT

  public:
    MonitoringPanel(QStatusBar* bar, MonitoringOptions options, protocol::ProtocolSession& session);
    ~MonitoringPanel() override;

    // Every record the service stores goes to the monitors.
    void attach(telemetry::TelemetryService& service);
    // The module on the port: after the port opened (serial and version unknown), after a
    // serial number or a version was read.
    void setPort(const QString& port);
    void setSerialNumber(const QString& serial);
    void setVersion(const QString& version);
    // The login state changed: with MQTT, a login asks for the serial number (and the version
    // after it).
    void loginChanged(bool loggedIn);
    // The window closes: "offline" where it is said.
    void stop();

    QLabel* mqttLabel() const { return mqttLabel_; }
    QLabel* metricsLabel() const { return metricsLabel_; }
    monitoring::MetricsService* metrics() const { return metrics_; }
    monitoring::MqttPublisher* mqtt() const { return mqtt_; }
    const monitoring::ModuleIdentity& identity() const { return identity_; }

  private:
    void tellIdentity();
    void showMqtt(const monitoring::MqttState& state);
    void setUpMqtt(QStatusBar* bar);
    void setUpMetrics(QStatusBar* bar);

    protocol::ProtocolSession& session_;
    MonitoringOptions options_;
    QLabel* mqttLabel_ = nullptr;
    QLabel* metricsLabel_ = nullptr;
    monitoring::MetricsService* metrics_ = nullptr;  // owned by sinks_
    monitoring::MqttPublisher* mqtt_ = nullptr;      // owned by sinks_
    std::vector<std::unique_ptr<monitoring::TelemetrySink>> sinks_;
    monitoring::ModuleIdentity identity_;
    bool versionWanted_ = false;  // the serial number was asked for after a login
};

}  // namespace qor::app
