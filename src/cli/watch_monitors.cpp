#include "cli/watch_monitors.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/module_link.h"
#include "cli/watch_settings.h"
#include "monitoring/metrics_service.h"

namespace qor::cli {

void AddMonitorOptions(CLI::App& app, MonitorArgs& a) {
    app.add_option("--mqtt", a.mqttUrl,
                   "publish each answer to this MQTT broker, mqtt://host[:port] or "
                   "mqtts://host[:port] (default: [Mqtt] url=)");
    app.add_option("--mqtt-ca", a.mqttCa,
                   "the CA certificate file of an mqtts:// broker (default: the system's CAs)");
    app.add_option("--mqtt-credentials", a.mqttCredentials,
                   "a file with the broker's user name on its first line and the password on "
                   "its second, readable by its owner only");
    app.add_option("--ha-prefix", a.haPrefix,
                   "the Home Assistant discovery prefix (default: homeassistant)");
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
    take("--ha-prefix", a.haPrefix, s.haPrefix);
    take("--metrics", a.metricsListen, s.metricsListen);
    if (app.count("--no-discovery") == 0 && s.discovery) a.noDiscovery = !*s.discovery;
}

Monitors::Monitors() = default;
Monitors::~Monitors() = default;

std::vector<monitoring::TelemetrySink*> Monitors::sinks() const {
    std::vector<monitoring::TelemetrySink*> out;
    for (const auto& sink : owned) out.push_back(sink.get());
    return out;
}

void Monitors::stop() {
    for (const auto& sink : owned) sink->stop();
}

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
    return std::nullopt;
}

}  // namespace qor::cli
