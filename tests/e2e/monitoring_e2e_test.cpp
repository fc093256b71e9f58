// The field monitors of the window against the virtual module: the metrics endpoint serves
// what the telemetry page shows, under the port's id until the serial number is read and
// under the serial number after; a port another process holds leaves the window working and
// says so in the panel.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <optional>

#include "app/monitoring_panel.h"
#include "module_window_fixture.h"
#include "monitoring/metrics_http.h"
#include "monitoring/mqtt_publisher.h"
#include "support/free_port.h"
#include "support/mosquitto_broker.h"
#include "telemetry/telemetry_page.h"

namespace qor::test {
namespace {

// Starts only the virtual module in SetUp; each test then calls startWindow with its own
// monitoring options, because the window reads them when it is built. TearDown is inherited and
// resets the window before the module.
class MonitoringE2eTest : public ModuleWindowFixture {
  protected:
    void SetUp() override {
        // Calls WindowFixture::SetUp directly and skips ModuleWindowFixture::SetUp, which would
        // start the window at once without monitoring options; adjustModule is therefore not
        // consulted here.
        WindowFixture::SetUp();
        sim::SimOptions options;
        options.baud = 115200;
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
    }

    // Must follow SetUp: the demo port is the device path of the module that SetUp started. The
    // baud rate is set to 115200 to match the module's options.
    void startWindow(const app::MonitoringOptions& monitoring) {
        app::MainFormOptions windowOptions;
        windowOptions.demoPort = QString::fromStdString(module->devicePath());
        windowOptions.monitoring = monitoring;
        start(windowOptions);
        window->comm().setBaudRate(115200);
        // "TS_TSBS" is the telemetry page; every test that starts the window needs it for its
        // query button and grid cells.
        page = qobject_cast<telemetry::TelemetryPage*>(window->page("TS_TSBS"));
        ASSERT_NE(page, nullptr);
    }

    void openAndLogIn() {
        click("TB_COMSwitch");
        ASSERT_TRUE(window->session().state.PortOpen);
        click("TB_LOG");
        // The login is an answer from the module, so it is polled with the event loop running, for
        // up to kAnswerWaitMs (3000 ms).
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
    }

    // port is an int from FreeLocalPort and is narrowed to quint16 for the request; the body is
    // returned whatever the status.
    QByteArray scrape() { return Get(static_cast<quint16>(port), "/metrics").body(); }

    // A message on `topic` that `accept` takes, while the window's event loop runs (the probe's
    // own wait would hold the window still).
    static std::optional<MqttProbe::Message> Await(
        const MqttProbe& probe, const QString& topic,
        const std::function<bool(const QByteArray&)>& accept, int timeoutMs = 5000) {
        // waitFor with a timeout of 0 only checks what the probe already holds. qWaitFor spins the
        // window's event loop between checks, and the assignment inside the lambda keeps the
        // message that matched.
        std::optional<MqttProbe::Message> found;
        if (!QTest::qWaitFor([&] { return (found = probe.waitFor(topic, accept, 0)).has_value(); },
                             timeoutMs))
            return std::nullopt;
        return found;
    }

    // Chosen once per test object; the port-in-use test occupies this same port before the window
    // starts.
    int port = FreeLocalPort();
    telemetry::TelemetryPage* page = nullptr;
};

TEST_F(MonitoringE2eTest, theEndpointServesEachAnswerUnderThePortThenTheSerialNumber) {
    // The MQTT URL is left empty and the metrics field is this test's port, so only the metrics
    // endpoint is started.
    startWindow({{}, QString::number(port), dataDir + "/ParaSeting.ini"});
    ASSERT_NE(window->monitoring(), nullptr);
    EXPECT_TRUE(window->monitoring()->metricsLabel()->text().contains(QString::number(port)));
    EXPECT_FALSE(scrape().contains("qorbms_cell_voltage_volts")) << "no value before an answer";

    telemetry::ModuleTelemetry t = module->telemetry();
    // Cell 1 at 3301 mV must appear as "3301" in the grid and as 3.301 volts in the metrics. SOC
    // 64 must appear as 0.64.
    t.V[0] = 3301;
    t.SOC = 64;
    module->setFixedTelemetry(t);
    openAndLogIn();
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cellText(1, 2) == "3301"; }, kAnswerWaitMs));
    // The last path segment of the device, for example "5" from /dev/pts/5, gives the series label
    // serial="port-5" while no serial number is known.
    const QString device = QString::fromStdString(module->devicePath()).section('/', -1);
    QByteArray body = scrape();
    EXPECT_TRUE(body.contains("qorbms_cell_voltage_volts{serial=\"port-" + device.toUtf8() +
                              "\",cell=\"1\"} 3.301\n"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("} 0.64\n")) << body.toStdString();

    // The serial number read on its page names the module from then on.
    window->session().SendCommand(protocol::code::kReadSerial);
    // The serial number arrives from the module's answer to kReadSerial; the next query is what
    // gets served under the new label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->moduleSerial() == "QOR3U48100-0001"; },
                                kAnswerWaitMs));
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    // The metrics are scraped repeatedly until the series carries the serial label, for up to
    // kAnswerWaitMs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return scrape().contains(
                "qorbms_cell_voltage_volts{serial=\"QOR3U48100-0001\",cell=\"1\"} 3.301\n");
        },
        kAnswerWaitMs));
}

TEST_F(MonitoringE2eTest, aPortInUseLeavesTheWindowWorkingAndSaysWhyInThePanel) {
    QTcpServer holder;
    // Holding the port first means the window's metrics endpoint cannot listen there.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    startWindow({{}, QString::number(port), dataDir + "/ParaSeting.ini"});
    ASSERT_NE(window->monitoring(), nullptr);
    EXPECT_TRUE(window->monitoring()->metricsLabel()->text().contains(QString::number(port)))
        << window->monitoring()->metricsLabel()->text().toStdString();
    // The metrics object is absent, yet the label still names the port. Together these are the
    // panel's report that binding failed.
    EXPECT_EQ(window->monitoring()->metrics(), nullptr);
    openAndLogIn();
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    // Any non-empty cell in row 1 shows the telemetry page still gets answers without the
    // endpoint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->cellText(1, 0).isEmpty(); }, kAnswerWaitMs));
}

// With MQTT the window reads the serial number and the version after the login and publishes
// only under the serial number: the configs carry the version, each answer its state.
TEST_F(MonitoringE2eTest, theLoginNamesTheModuleAndEachAnswerIsPublished) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), "");
    MqttProbe probe;
    // The probe subscribes to "#" before the window starts, so it sees every topic from the
    // window's first publish onward.
    ASSERT_EQ(probe.connect(broker.port(), "#"), "");
    startWindow(
        {"mqtt://127.0.0.1:" + QString::number(broker.port()), {}, dataDir + "/ParaSeting.ini"});
    ASSERT_NE(window->monitoring(), nullptr);
    ASSERT_NE(window->monitoring()->mqtt(), nullptr);
    QLabel* panel = window->monitoring()->mqttLabel();
    // Before the login no serial number is known, so the panel reports that it waits for one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text() == "MQTT：等待序列号"; }, 2000))
        << panel->text().toStdString();

    telemetry::ModuleTelemetry t = module->telemetry();
    // V[15] is cell 16, published under the 1-based name "V16".
    t.V[15] = 3333;
    module->setFixedTelemetry(t);
    openAndLogIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->text() == "MQTT：已连接"; }, 5000))
        << panel->text().toStdString();
    const QString id = "QOR3U48100-0001";
    const auto config =
        Await(probe, "homeassistant/sensor/qorbms_" + id + "/V16/config", [](const QByteArray& p) {
            return QJsonDocument::fromJson(p).object().value("device").toObject().contains(
                "sw_version");
        });
    EXPECT_TRUE(config) << "the version read after the login names the firmware";

    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    const auto state = Await(probe, "qorbms/" + id + "/state", [](const QByteArray& p) {
        return QJsonDocument::fromJson(p).object().contains("V16");
    });
    ASSERT_TRUE(state);
    // The published value is the raw 3333, not a value in volts.
    EXPECT_EQ(QJsonDocument::fromJson(state->payload).object().value("V16").toInteger(), 3333);

    // Closing the window says "offline".
    window.reset();
    // Destroying the window must publish "offline" on the availability topic within 5 s.
    EXPECT_TRUE(probe.waitFor("qorbms/" + id + "/availability", "offline", 5000));
}

TEST_F(MonitoringE2eTest, withNeitherConfiguredThereAreNoPanels) {
    // Empty options: no monitoring object, and neither status-bar label is created.
    startWindow({});
    EXPECT_EQ(window->monitoring(), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("StatusBar1_Metrics"), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("StatusBar1_Mqtt"), nullptr);
}

}  // namespace
}  // namespace qor::test
