// The field monitors of a `watch` run: the MQTT publisher and the metrics endpoint, from the
// command line's options and the settings file.
#pragma once

#include <QObject>
#include <QString>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitoring/telemetry_sink.h"

namespace CLI {
class App;
}

namespace qor::monitoring {
class MqttPublisher;
struct ListenAddress;
}  // namespace qor::monitoring

namespace qor::cli {

struct WatchSettings;

// How long the end of a run waits for the broker to acknowledge the states it took.
inline constexpr int kMqttEndWaitMs = 5000;

struct MonitorArgs {
    std::string mqttUrl;
    std::string mqttCa;
    std::string mqttCredentials;
    std::optional<std::string> haPrefix;  // given, even empty (refused then)
    bool noDiscovery = false;
    std::string metricsListen;
};

void AddMonitorOptions(CLI::App& app, MonitorArgs& a);
// Fills what the command line left open from the settings file.
void ApplyMonitorSettings(const CLI::App& app, const WatchSettings& s, MonitorArgs& a);

class Monitors {
  public:
    Monitors();
    ~Monitors();
    std::vector<monitoring::TelemetrySink*> sinks() const;
    // The module's identity after a login: the MQTT publisher starts with the first, so
    // its first connection already goes under the module's id.
    void identityRead();
    // Each monitor's clean stop: the states taken and "offline" acknowledged by the broker,
    // waiting at most kMqttEndWaitMs (at most kAfterSignalMs after a signal; a signal
    // during the wait ends it).
    void stop();

    // The monitors' threads hand their state lines to this object's thread; what is still
    // queued when the run ends goes with it.
    std::unique_ptr<QObject> context;
    std::vector<std::unique_ptr<monitoring::TelemetrySink>> owned;
    monitoring::MqttPublisher* mqtt = nullptr;  // in `owned`
    bool mqttStarted = false;
    QString lastMqttLine;
};

// The warning for a metrics address other machines reach (the endpoint has no
// authentication), in the run's language; `watch` and the window print it at start.
std::string MetricsExposureWarning(const monitoring::ListenAddress& address);

// Starts the monitors the options name; an option that is wrong is told on `err` and gives
// the exit status (2 for usage, 5 for a metrics port that cannot be taken).
std::optional<int> StartMonitors(const MonitorArgs& a, Monitors& monitors, std::ostream& err);

}  // namespace qor::cli
