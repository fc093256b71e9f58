#include "cli/watch_monitors.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/interrupt.h"
#include "cli/message.h"
#include "cli/module_link.h"
#include "cli/watch_settings.h"
#include "monitoring/metrics_service.h"
#include "monitoring/mqtt_publisher.h"

namespace qor::cli {

void AddMonitorOptions(CLI::App& app, MonitorArgs& a) {
    app.add_option("--mqtt", a.mqttUrl,
                   "publish each answer to this MQTT broker, mqtt://host[:port] or "
                   "mqtts://host[:port] (default: [Mqtt] url=); at the end, waits up to 5 s "
                   "until the broker has acknowledged every state taken");
    app.add_option("--mqtt-ca", a.mqttCa,
                   "the CA certificate file of an mqtts:// broker (default: the system's CAs)");
    app.add_option("--mqtt-credentials", a.mqttCredentials,
                   "a file with the broker's user name on its first line and the password on "
                   "its second, readable by its owner only");
    app.add_option("--ha-prefix", a.haPrefix,
                   "the Home Assistant discovery prefix (default: homeassistant; not empty, "
                   "no leading $, no + or #)");
    app.add_flag("--no-discovery", a.noDiscovery, "no Home Assistant discovery configs");
    app.add_option("--metrics", a.metricsListen,
                   "serve Prometheus metrics at http://ADDRESS:PORT/metrics (PORT alone: on "
                   "the loopback address)");
}

void ApplyMonitorSettings(const CLI::App& app, const WatchSettings& s, MonitorArgs& a) {
    const auto take = [&app](const char* option, std::string& target, const QString& value) {
        if (app.count(option) == 0 && !value.isEmpty()) target = value.toStdString();
    };
    take("--mqtt", a.mqttUrl, s.mqttUrl);
    take("--mqtt-ca", a.mqttCa, s.mqttCa);
    take("--mqtt-credentials", a.mqttCredentials, s.mqttCredentials);
    if (app.count("--ha-prefix") == 0 && !s.haPrefix.isEmpty())
        a.haPrefix = s.haPrefix.toStdString();
    take("--metrics", a.metricsListen, s.metricsListen);
    if (app.count("--no-discovery") == 0 && s.discovery) a.noDiscovery = !*s.discovery;
}

Monitors::Monitors() : context(std::make_unique<QObject>()) {}
Monitors::~Monitors() {
    stop();  // the threads end before the context goes
}

std::vector<monitoring::TelemetrySink*> Monitors::sinks() const {
    std::vector<monitoring::TelemetrySink*> out;
    for (const auto& sink : owned) out.push_back(sink.get());
    return out;
}

void Monitors::identityRead() {
    if (mqtt && !mqttStarted) {
        mqttStarted = true;
        mqtt->start();
    }
}

void Monitors::stop() {
    if (mqtt) {
        // A signal that already came leaves the broker a moment; one that comes now ends it.
        const bool signalled = InterruptSignals::received() != 0;
        mqtt->setStopWait(InterruptSignals::endWait(kMqttEndWaitMs),
                          signalled ? -1 : InterruptSignals::wakeFd());
    }
    for (const auto& sink : owned) sink->stop();
}

namespace {

// The broker's state as a line on `err`, each change once: connected, or why not.
void TellMqttState(std::ostream& err, QString& last, const monitoring::MqttState& state) {
    QString text;
    if (state.link == monitoring::MqttLink::Connected)
        text = QString::fromStdString(Say(QOR_TEXT("cli", "MQTT：已连接")));
    else if (state.link == monitoring::MqttLink::Connecting && !state.error.isEmpty())
        text = QString::fromStdString(Say(QOR_TEXT("cli", "MQTT：%1"), state.error));
    if (text.isEmpty() || text == last) return;
    last = text;
    err << "qorbms watch: " << text.toStdString() << "\n";
}

}  // namespace

std::optional<int> StartMonitors(const MonitorArgs& a, Monitors& monitors, std::ostream& err) {
    if (!a.metricsListen.empty()) {
        const monitoring::ParsedListen listen =
            monitoring::ParseListenAddress(QString::fromStdString(a.metricsListen));
        if (!listen.address) {
            err << "qorbms watch: " << listen.error.toStdString() << "\n";
            return kExitUsage;
        }
        auto metrics = std::make_unique<monitoring::MetricsService>();
        if (const QString error = metrics->listen(*listen.address); !error.isEmpty()) {
            // Another exporter on the port, or an address this machine does not have.
            err << "qorbms watch: " << error.toStdString() << "\n";
            return kExitLocalWrite;
        }
        monitors.owned.push_back(std::move(metrics));
    }
    if (!a.mqttUrl.empty()) {
        monitoring::MqttPublisherOptions options;
        options.mqtt.url = QString::fromStdString(a.mqttUrl);
        options.mqtt.caFile = QString::fromStdString(a.mqttCa);
        options.mqtt.credentialsFile = QString::fromStdString(a.mqttCredentials);
        if (a.haPrefix) options.mqtt.discoveryPrefix = QString::fromStdString(*a.haPrefix);
        options.mqtt.discovery = !a.noDiscovery;
        if (const QString error = monitoring::CheckMqttOptions(options.mqtt); !error.isEmpty()) {
            err << "qorbms watch: " << error.toStdString() << "\n";
            return kExitUsage;
        }
        // The serial number is read right after the login; a module that does not tell it
        // goes under its port's id.
        options.waitForSerial = false;
        // The publisher's thread tells its state; the line is written on this thread.
        auto publisher = std::make_unique<monitoring::MqttPublisher>(
            options, monitoring::ModuleIdentity{},
            [&err, &monitors](const monitoring::MqttState& state) {
                QMetaObject::invokeMethod(
                    monitors.context.get(),
                    [&err, &monitors, state] { TellMqttState(err, monitors.lastMqttLine, state); },
                    Qt::QueuedConnection);
            });
        monitors.mqtt = publisher.get();
        monitors.owned.push_back(std::move(publisher));
    }
    return std::nullopt;
}

}  // namespace qor::cli
