/*
 * Sets up the field monitors of a watch run. AddMonitorOptions declares the options,
 * ApplyMonitorSettings fills the ones left unset from the settings file, and StartMonitors builds
 * the metrics endpoint and the MQTT publisher into Monitors::owned. The caller feeds telemetry to
 * sinks(), calls identityRead after a login so the publisher starts under the module's identity,
 * and stop() at the end. The publisher's state reports come from its own thread and are queued to
 * the context object, so the lines on err are written on that object's thread and repeats are
 * dropped through lastMqttLine.
 */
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
    // This description is formatted at once with Say, unlike the others, because it carries the
    // end wait in seconds: kMqttEndWaitMs of 5000 shows as 5.
    app.add_option("--mqtt", a.mqttUrl,
                   Say(QOR_TEXT("cli",
                                "把每个应答发布到此 MQTT 代理，mqtt://host[:port] 或 "
                                "mqtts://host[:port]（默认：[Mqtt] url=）；结束时最多等 "
                                "%1 秒，直到代理确认收到每个状态"),
                       kMqttEndWaitMs / 1000));
    app.add_option("--mqtt-ca", a.mqttCa,
                   QOR_TRANSLATE_NOOP("cli", "mqtts:// 代理的 CA 证书文件（默认：系统的 CA）"));
    app.add_option(
        "--mqtt-credentials", a.mqttCredentials,
        QOR_TRANSLATE_NOOP("cli", "第一行为代理用户名、第二行为密码的文件，只允许其所有者读取"));
    app.add_option("--ha-prefix", a.haPrefix,
                   QOR_TRANSLATE_NOOP("cli",
                                      "Home Assistant 发现前缀（默认：homeassistant；不能为空，"
                                      "不能以 $ 开头，不能含 + 或 #）"));
    app.add_flag("--no-discovery", a.noDiscovery,
                 QOR_TRANSLATE_NOOP("cli", "不发布 Home Assistant 发现配置"));
    app.add_option(
        "--metrics", a.metricsListen,
        QOR_TRANSLATE_NOOP("cli",
                           "在 http://ADDRESS:PORT/metrics 提供 Prometheus 指标（只给 PORT：在回环"
                           "地址上）。没有身份验证：用其他机器能到达的地址（0.0.0.0、::、网络地址）"
                           "时，这些网络上的任何人都能读到模块的数据，启动时会有警告"));
}

void ApplyMonitorSettings(const CLI::App& app, const WatchSettings& s, MonitorArgs& a) {
    const auto take = [&app](const char* option, std::string& target, const QString& value) {
        if (app.count(option) == 0 && !value.isEmpty()) target = value.toStdString();
    };
    take("--mqtt", a.mqttUrl, s.mqttUrl);
    take("--mqtt-ca", a.mqttCa, s.mqttCa);
    take("--mqtt-credentials", a.mqttCredentials, s.mqttCredentials);
    // Handled apart from take because haPrefix is optional: assigning makes it present, which the
    // publisher options later test.
    if (app.count("--ha-prefix") == 0 && !s.haPrefix.isEmpty())
        a.haPrefix = s.haPrefix.toStdString();
    take("--metrics", a.metricsListen, s.metricsListen);
    // The discovery setting is optional too: absent leaves noDiscovery false, present false sets
    // it true, present true sets it false.
    if (app.count("--no-discovery") == 0 && s.discovery) a.noDiscovery = !*s.discovery;
}

Monitors::Monitors() : context(std::make_unique<QObject>()) {}
// Members go in reverse declaration order, so the sinks in owned are destroyed before context, and
// state lines still queued on context are dropped with it.
Monitors::~Monitors() {
    stop();  // the threads end before the context goes
}

// Raw pointers for the caller's loop; ownership stays in owned, so they are valid only while this
// object lives.
std::vector<monitoring::TelemetrySink*> Monitors::sinks() const {
    std::vector<monitoring::TelemetrySink*> out;
    for (const auto& sink : owned) out.push_back(sink.get());
    return out;
}

void Monitors::identityRead() {
    // identityRead is called after every successful connect, reconnections included; mqttStarted
    // makes the publisher start only on the first.
    if (mqtt && !mqttStarted) {
        mqttStarted = true;
        mqtt->start();
    }
}

void Monitors::stop() {
    if (mqtt) {
        // A signal that already came leaves the broker a moment; one that comes now ends it.
        const bool signalled = InterruptSignals::received() != 0;
        // With a signal already received, -1 gives the wait no wake descriptor, so only the time
        // limit ends it.
        mqtt->setStopWait(InterruptSignals::endWait(kMqttEndWaitMs),
                          signalled ? -1 : InterruptSignals::wakeFd());
    }
    // Every sink is stopped after the MQTT stop wait is set, so the publisher's stop uses that
    // wait.
    for (const auto& sink : owned) sink->stop();
}

namespace {

// The broker's state as a line on `err`, each change once: connected, or why not.
void TellMqttState(std::ostream& err, QString& last, const monitoring::MqttState& state) {
    // Only a connection, or a connecting state that carries an error, makes a line; every other
    // state stays silent.
    QString text;
    if (state.link == monitoring::MqttLink::Connected)
        text = QString::fromStdString(Say(QOR_TEXT("cli", "MQTT：已连接")));
    else if (state.link == monitoring::MqttLink::Connecting && !state.error.isEmpty())
        text = QString::fromStdString(Say(QOR_TEXT("cli", "MQTT：%1"), state.error));
    // A broker failing again and again with the same error gives one line; a later "connected"
    // differs and is told.
    if (text.isEmpty() || text == last) return;
    last = text;
    err << "qorbms watch: " << text.toStdString() << "\n";
}

}  // namespace

std::string MetricsExposureWarning(const monitoring::ListenAddress& address) {
    return Say(QOR_TEXT("cli",
                        "警告：%1 上的指标无需认证即可读取：能连到此地址的任何机器都能"
                        "读到模块的数据（只写端口则仅限本机）"),
               address.text().toStdString());
}

std::optional<int> StartMonitors(const MonitorArgs& a, Monitors& monitors, std::ostream& err) {
    // Metrics is set up first, so a bad metrics option returns before any MQTT publisher is made.
    if (!a.metricsListen.empty()) {
        const monitoring::ParsedListen listen =
            monitoring::ParseListenAddress(QString::fromStdString(a.metricsListen));
        // No address means the text did not parse; listen.error says why, and the run ends as a
        // usage error.
        if (!listen.address) {
            err << "qorbms watch: " << listen.error.toStdString() << "\n";
            return kExitUsage;
        }
        auto metrics = std::make_unique<monitoring::MetricsService>();
        // Listening is tried before the service joins owned, so on failure it is destroyed with
        // this scope.
        if (const QString error = metrics->listen(*listen.address); !error.isEmpty()) {
            // Another exporter on the port, or an address this machine does not have.
            err << "qorbms watch: " << error.toStdString() << "\n";
            return kExitLocalWrite;
        }
        // The endpoint has no authentication: say so when more than this machine can read it.
        if (listen.address->reachableFromOtherMachines())
            err << "qorbms watch: " << MetricsExposureWarning(*listen.address) << "\n";
        monitors.owned.push_back(std::move(metrics));
    }
    if (!a.mqttUrl.empty()) {
        monitoring::MqttPublisherOptions options;
        options.mqtt.url = QString::fromStdString(a.mqttUrl);
        options.mqtt.caFile = QString::fromStdString(a.mqttCa);
        options.mqtt.credentialsFile = QString::fromStdString(a.mqttCredentials);
        // Only a given prefix is set; otherwise the publisher option keeps its own default.
        if (a.haPrefix) options.mqtt.discoveryPrefix = QString::fromStdString(*a.haPrefix);
        options.mqtt.discovery = !a.noDiscovery;
        // The options are checked before the publisher is made; a wrong one is a usage error.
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
                // The callback runs on the publisher's thread; the queued call posts the work to
                // context's thread, so TellMqttState and lastMqttLine are touched only there, and
                // the state is captured by value.
                QMetaObject::invokeMethod(
                    monitors.context.get(),
                    [&err, &monitors, state] { TellMqttState(err, monitors.lastMqttLine, state); },
                    Qt::QueuedConnection);
            });
        // The raw pointer is taken before the move; the publisher itself lives in owned.
        monitors.mqtt = publisher.get();
        monitors.owned.push_back(std::move(publisher));
    }
    return std::nullopt;
}

}  // namespace qor::cli
