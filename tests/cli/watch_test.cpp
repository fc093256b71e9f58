// `qorbms watch` as a service runs it: the settings file, --quiet, and --keep-going through a
// module that stops answering and a port that goes away and comes back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/watch_monitors.h"
#include "cli/watch_settings.h"
#include "common/ini_file.h"
#include "monitoring/metrics_http.h"
#include "protocol/codes.h"
#include "sim/virtual_module.h"
#include "support/free_port.h"
#include "support/mosquitto_broker.h"
#include "support/test_files.h"
#include "support/verb_run.h"

namespace qor::test {
namespace {

TEST(WatchSettingsTest, readsEveryKeyAndTakesRelativePathsFromItsFolder) {
    const QString dir = FreshQDir("watch-settings");
    const QString path = dir + "/pack7.ini";
    WriteBytes(
        path,
        "[Watch]\r\nport=/dev/ttyUSB3\r\nbaud=115200\r\naddress=2\r\ninterval=0.5\r\n"
        "timeout=800\r\ndata_dir=data\r\nrecord=0\r\nlang=en\r\n"
        "[Database]\r\nurl=postgresql://qorbms@db:5432/fleet\r\n"
        "[Mqtt]\r\nurl=mqtts://broker:8883\r\nca=/etc/ssl/ca.pem\r\ncredentials=mqtt.cred\r\n"
        "discovery_prefix=ha\r\ndiscovery=0\r\n[Metrics]\r\nlisten=9690\r\n");
    const cli::WatchSettingsRead read = cli::ReadWatchSettings(path);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    const cli::WatchSettings& s = read.settings;
    EXPECT_EQ(s.port, "/dev/ttyUSB3");
    EXPECT_EQ(s.baud, 115200);
    EXPECT_EQ(s.address, 2);
    EXPECT_EQ(s.intervalSeconds, 0.5);
    EXPECT_EQ(s.timeoutMs, 800);
    EXPECT_EQ(s.dataDir, QDir::cleanPath(dir + "/data"));
    EXPECT_EQ(s.record, false);
    EXPECT_EQ(s.lang, "en");
    EXPECT_EQ(s.databaseUrl, "postgresql://qorbms@db:5432/fleet");
    EXPECT_EQ(s.mqttUrl, "mqtts://broker:8883");
    EXPECT_EQ(s.mqttCa, "/etc/ssl/ca.pem");
    EXPECT_EQ(s.mqttCredentials, QDir::cleanPath(dir + "/mqtt.cred"));
    EXPECT_EQ(s.haPrefix, "ha");
    EXPECT_EQ(s.discovery, false);
    EXPECT_EQ(s.metricsListen, "9690");

    const cli::WatchSettingsRead empty = cli::ReadWatchSettings(dir + "/none.ini");
    EXPECT_TRUE(empty.error.contains("none.ini")) << empty.error.toStdString();
}

TEST(WatchSettingsTest, aValueItsKeyDoesNotTakeIsAnErrorNamingIt) {
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"baud=fast", "baud=fast"},
        {"baud=0", "baud=0"},
        {"address=300", "address=300"},
        {"interval=0", "interval=0"},
        {"interval=1s", "interval=1s"},
        {"timeout=0", "timeout=0"},
        {"record=yes", "record=yes"},
        // Each number as its command-line option takes it.
        {"interval=nan", "interval=nan"},
        {"interval=inf", "interval=inf"},
        {"interval=0x10", "interval=0x10"},
        {"address=64", "address=64"},
        {"address=200", "address=200"},
        {"baud=0x2580", "baud=0x2580"},
        {"timeout=3600001", "timeout=3600001"},
        {"lang=fr", "lang=fr"},
    };
    const QString dir = FreshQDir("watch-settings-bad");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString path = dir + "/bad.ini";
        WriteBytes(path, QByteArray("[Watch]\nport=/dev/ttyS0\n") + c.line + "\n");
        const cli::WatchSettingsRead read = cli::ReadWatchSettings(path);
        EXPECT_TRUE(read.error.contains(QLatin1String(c.named))) << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(u"[Watch]")) << read.error.toStdString();
    }
}

// A value the command line takes, the settings file takes too (the time-out range is the
// command line's, the wider one); and the command line refuses what the file refuses.
TEST(WatchSettingsTest, theFileAndTheCommandLineShareTheirRules) {
    const QString dir = FreshQDir("watch-settings-rules");
    const QString path = dir + "/ok.ini";
    WriteBytes(path, "[Watch]\ntimeout=10\naddress=63\ninterval=0.05\nlang=zh\n");
    const cli::WatchSettingsRead read = cli::ReadWatchSettings(path);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.settings.timeoutMs, 10);
    EXPECT_EQ(read.settings.address, 63);
    EXPECT_EQ(read.settings.intervalSeconds, 0.05);

    const struct {
        const char* option;
        const char* value;
    } refused[] = {{"--every", "nan"},  {"--every", "inf"}, {"--every", "0x10"},
                   {"--address", "64"}, {"--timeout", "0"}, {"--lang", "fr"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const VerbRun r = RunVerbInProcess(
            {"watch", c.option, c.value, "--port", (dir + "/no-port").toStdString()});
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
    }
}

// A settings file saved with a byte-order mark keeps its [Watch]; one that is not text, not a
// file or too large is refused, naming it. A pipe is read like a file.
TEST(WatchSettingsTest, theByteOrderMarkIsReadAndAFileThatIsNotTextIsRefused) {
    const QString dir = FreshQDir("watch-settings-bom");
    const QString bom = dir + "/bom.ini";
    WriteBytes(bom, "\xEF\xBB\xBF[Watch]\r\nport=/dev/ttyUSB3\r\ndata_dir=/srv/pack7\r\n");
    const cli::WatchSettingsRead read = cli::ReadWatchSettings(bom);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.settings.port, "/dev/ttyUSB3");
    EXPECT_EQ(read.settings.dataDir, "/srv/pack7");

    QByteArray junk = "[Watch]\nport=/dev/ttyUSB3\n";
    for (int i = 0; i < 256; ++i) junk += char(i * 37 + 11);
    WriteBytes(dir + "/junk.ini", junk);
    WriteBytes(dir + "/nul.ini", QByteArray("[Watch]\nport=/dev/ttyUSB3\n\0\n", 28));
    WriteBytes(dir + "/big.ini", "[Watch]\n" + QByteArray(common::kIniFileLimit, ';'));
    for (const QString& bad : {dir + "/junk.ini", dir + "/nul.ini", dir + "/big.ini",
                               QString("/dev/zero"), dir, dir + "/none.ini"}) {
        SCOPED_TRACE(bad.toStdString());
        const cli::WatchSettingsRead r = cli::ReadWatchSettings(bad);
        EXPECT_TRUE(r.error.contains(bad)) << r.error.toStdString();
        const VerbRun run = RunVerbInProcess({"watch", "--settings", bad.toStdString()});
        EXPECT_EQ(run.exit, 2) << run.err;
        EXPECT_NE(run.err.find(bad.toStdString()), std::string::npos) << run.err;
    }

    const QByteArray fifo = QFile::encodeName(dir + "/fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::thread writer([&fifo] {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        if (fd < 0) return;
        const char text[] = "[Watch]\nport=/dev/ttyUSB9\n";
        if (::write(fd, text, sizeof text - 1) < 0) std::perror("write");
        ::close(fd);
    });
    const cli::WatchSettingsRead piped = cli::ReadWatchSettings(dir + "/fifo.ini");
    writer.join();
    EXPECT_TRUE(piped.error.isEmpty()) << piped.error.toStdString();
    EXPECT_EQ(piped.settings.port, "/dev/ttyUSB9");
}

class WatchServiceTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(startModule()); }

    bool startModule() {
        sim::SimOptions options;
        options.baud = 115200;
        options.linkPath = link.toStdString();
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        const bool started = module->start(&error);
        EXPECT_TRUE(started) << error;
        return started;
    }

    QString dir = FreshQDir("watch-service");
    QString link = dir + "/module";
    std::unique_ptr<sim::VirtualModule> module;
};

TEST_F(WatchServiceTest, theSettingsFileRunsItQuietlyAndRecords) {
    const QString data = dir + "/state";
    WriteBytes(dir + "/pack.ini", "[Watch]\nport=" + link.toUtf8() +
                                      "\nbaud=115200\ninterval=0.05\ndata_dir=state\nlang=en\n");
    const VerbRun r = RunVerbInProcess(
        {"watch", "--settings", (dir + "/pack.ini").toStdString(), "--quiet", "--count", "3"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "") << "--quiet: no line per answer";
    // A service records unless its settings say otherwise.
    EXPECT_EQ(ReadBytes(data + "/DataAccess/NoModule.csv").count("\r\n"), 4);
    EXPECT_TRUE(QFile::exists(data + "/DataAccess/Data.db"));

    // An option on the command line wins over its key.
    const VerbRun json =
        RunVerbInProcess({"watch", "--settings", (dir + "/pack.ini").toStdString(), "--count", "1",
                          "--data-dir", (dir + "/other").toStdString()});
    ASSERT_EQ(json.exit, 0) << json.err;
    EXPECT_NE(json.out.find("\"SOC\""), std::string::npos) << json.out;
    EXPECT_TRUE(QFile::exists(dir + "/other/DataAccess/NoModule.csv"));

    WriteBytes(dir + "/bad.ini", "[Watch]\ninterval=never\n");
    const VerbRun bad = RunVerbInProcess({"watch", "--settings", (dir + "/bad.ini").toStdString()});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("interval=never"), std::string::npos) << bad.err;
}

// A module that stops answering and a port that goes away: without --keep-going the first
// ends the run (exit 3); with it both are counted, told once each, and the run reads on.
TEST_F(WatchServiceTest, keepGoingCountsErrorsAndOpensALostPortAgain) {
    const auto watch = [this](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "watch",   "--port",     link.toStdString(), "--baud", "115200",
            "--every", "0.1",        "--timeout",        "200",    "--lang",
            "en",      "--data-dir", dir.toStdString()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunVerbInProcess(args);
    };
    // No answers for a while.
    module->setUnanswered(protocol::code::kTelemetry);
    QTimer::singleShot(1200, [this] { module->setUnanswered(protocol::code::kTelemetry, false); });
    const VerbRun strict = watch({"--count", "3"});
    EXPECT_EQ(strict.exit, 3) << strict.err;

    module->setUnanswered(protocol::code::kTelemetry);
    QTimer::singleShot(1200, [this] { module->setUnanswered(protocol::code::kTelemetry, false); });
    const VerbRun patient = watch({"--count", "3", "--keep-going", "--quiet"});
    ASSERT_EQ(patient.exit, 0) << patient.err;
    EXPECT_NE(patient.err.find("3 answers"), std::string::npos) << patient.err;
    EXPECT_NE(patient.err.find("failed queries"), std::string::npos) << patient.err;

    // The port goes away (the module's device and link vanish) and comes back 2 s later.
    QTimer::singleShot(600, [this] { module->stop(); });
    QTimer::singleShot(2600, [this] { startModule(); });
    const VerbRun reopened = watch({"--count", "8", "--keep-going"});
    ASSERT_EQ(reopened.exit, 0) << reopened.err;
    int lines = 0;
    for (const char c : reopened.out) lines += c == '\n';
    EXPECT_EQ(lines, 8) << "every answer printed, before and after";
    // The failures told when the answers come back are the ones counted at the end: the lost
    // query and every try to open the port again.
    const QString err = QString::fromStdString(reopened.err);
    const QRegularExpressionMatch again =
        QRegularExpression(R"(answering again after (\d+) failed)").match(err);
    const QRegularExpressionMatch total =
        QRegularExpression(R"(8 answers, (\d+) failed)").match(err);
    ASSERT_TRUE(again.hasMatch()) << reopened.err;
    ASSERT_TRUE(total.hasMatch()) << reopened.err;
    EXPECT_EQ(again.captured(1), total.captured(1)) << reopened.err;
    EXPECT_GE(again.captured(1).toInt(), 1);
    EXPECT_EQ(err.contains(QStringLiteral(" 1 failed queries")), false) << reopened.err;
}

// Counted failures read right in the singular and the plural.
TEST_F(WatchServiceTest, oneFailureReadsInTheSingular) {
    // The first query goes out well before the module answers again, its answer is awaited
    // until well after.
    module->setUnanswered(protocol::code::kTelemetry);
    QTimer::singleShot(1000, [this] { module->setUnanswered(protocol::code::kTelemetry, false); });
    const VerbRun r =
        RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200", "--every",
                          "0.1", "--timeout", "1500", "--lang", "en", "--count", "2",
                          "--keep-going", "--quiet", "--data-dir", dir.toStdString()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("answering again after 1 failed query or connection attempt\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 answers, 1 failed query or connection attempt\n"), std::string::npos)
        << r.err;
}

// A signal while watch waits for an answer (a login the module never answers, a 30 s
// time-out) ends the wait at once: the run ends with the exit status of that signal.
TEST_F(WatchServiceTest, aSignalEndsTheWaitForAnAnswer) {
    const struct {
        int signal;
        int exit;
    } cases[] = {{SIGTERM, 0}, {SIGINT, 128 + SIGINT}, {SIGHUP, 128 + SIGHUP}};
    module->setUnanswered(protocol::code::kLogin);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        QTimer signal;
        signal.setSingleShot(true);
        QObject::connect(&signal, &QTimer::timeout, [&c] { std::raise(c.signal); });
        signal.start(500);
        QElapsedTimer clock;
        clock.start();
        const VerbRun r = RunVerbInProcess(
            {"watch", "--port", link.toStdString(), "--baud", "115200", "--timeout", "30000",
             "--record", "--keep-going", "--lang", "en", "--data-dir", dir.toStdString()});
        EXPECT_FALSE(signal.isActive()) << "ended before the signal";
        EXPECT_EQ(r.exit, c.exit) << r.err;
        // Not a timing: only far below the 30 s the time-out would take.
        EXPECT_LT(clock.elapsed(), 10000) << "still waited for the answer";
    }
    module->setUnanswered(protocol::code::kLogin, false);
}

// With --keep-going a port that cannot be opened and a login that is never answered count in
// the metrics from the first try, under the port's id.
TEST_F(WatchServiceTest, aModuleNeverReachedCountsInTheMetricsFromTheFirstTry) {
    const struct {
        const char* name;
        bool missingPort;
        const char* reason;
    } cases[] = {{"missing port", true, "open_failed"}, {"login unanswered", false, "timeout"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString port = c.missingPort ? dir + "/no-such-port" : link;
        module->setUnanswered(protocol::code::kLogin, !c.missingPort);
        const int metrics = FreeLocalPort();
        HttpExchange scraped;
        QTimer::singleShot(1500, [&] {
            scraped = Get(static_cast<quint16>(metrics), "/metrics");
            std::raise(SIGTERM);
        });
        const VerbRun r =
            RunVerbInProcess({"watch", "--port", port.toStdString(), "--baud", "115200",
                              "--timeout", "300", "--keep-going", "--quiet", "--metrics",
                              std::to_string(metrics), "--data-dir", dir.toStdString()});
        module->setUnanswered(protocol::code::kLogin, false);
        EXPECT_EQ(r.exit, 0) << r.err;
        const QByteArray body = scraped.body();
        const QRegularExpression counted(
            QStringLiteral(R"(qorbms_answer_errors_total\{serial="port-[^"]+",reason="%1"\} [1-9])")
                .arg(QLatin1String(c.reason)));
        EXPECT_TRUE(QString::fromUtf8(body).contains(counted)) << body.toStdString();
    }
}

// --metrics: a scrape during the run gets the module's values under the serial number read
// at the start; a port another process holds ends the run before anything is sent (exit 5).
TEST_F(WatchServiceTest, servesTheAnswersAsMetricsUnderTheSerialNumberRead) {
    telemetry::ModuleTelemetry t = module->telemetry();
    t.V[2] = 3302;
    t.I = -12500;
    module->setFixedTelemetry(t);
    const int port = FreeLocalPort();
    HttpExchange scraped;
    QTimer::singleShot(900, [&] { scraped = Get(static_cast<quint16>(port), "/metrics"); });
    const VerbRun r = RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200",
                                        "--every", "0.1", "--count", "12", "--quiet", "--metrics",
                                        std::to_string(port), "--data-dir", dir.toStdString()});
    ASSERT_EQ(r.exit, 0) << r.err;
    ASSERT_TRUE(scraped.statusLine().startsWith("HTTP/1.1 200")) << scraped.received.toStdString();
    const QByteArray body = scraped.body();
    EXPECT_TRUE(
        body.contains("qorbms_cell_voltage_volts{serial=\"QOR3U48100-0001\",cell=\"3\"} 3.302\n"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("qorbms_current_amperes{serial=\"QOR3U48100-0001\"} -12.5\n"))
        << body.toStdString();

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    const VerbRun taken =
        RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200", "--count", "1",
                          "--metrics", std::to_string(port), "--data-dir", dir.toStdString()});
    EXPECT_EQ(taken.exit, 5) << taken.err;
    EXPECT_NE(taken.err.find(std::to_string(port)), std::string::npos) << taken.err;
    const VerbRun bad = RunVerbInProcess({"watch", "--port", link.toStdString(), "--metrics",
                                          "somewhere:80", "--data-dir", dir.toStdString()});
    EXPECT_EQ(bad.exit, 2) << bad.err;
}

// The endpoint has no authentication: an address other machines reach gets a warning line
// at start, naming it; a loopback one starts silently.
TEST(WatchMonitorsTest, anAddressBeyondLoopbackIsWarnedAboutAtStart) {
    const struct {
        const char* host;  // before ":PORT"
        const char* shown;
        bool warned;
    } cases[] = {
        {"0.0.0.0", "0.0.0.0", true},  {"[::]", "[::]", true},
        {"127.0.0.1", nullptr, false}, {"[::1]", nullptr, false},
        {"localhost", nullptr, false}, {"", nullptr, false},  // PORT alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const std::string port = std::to_string(FreeLocalPort());
        cli::MonitorArgs args;
        args.metricsListen = *c.host ? std::string(c.host) + ":" + port : port;
        cli::Monitors monitors;
        std::ostringstream err;
        const std::optional<int> failed = cli::StartMonitors(args, monitors, err);
        ASSERT_FALSE(failed) << err.str();
        ASSERT_EQ(monitors.owned.size(), 1u);
        if (!c.warned) {
            EXPECT_EQ(err.str(), "");
            continue;
        }
        const std::string line = err.str();
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.rfind("qorbms watch: ", 0), 0u) << line;
        EXPECT_NE(line.find(std::string(c.shown) + ":" + port), std::string::npos) << line;
    }
}

// --mqtt: the state of each answer and the Home Assistant configs arrive under the serial
// number read at the start, with the version read beside it; the run's end says "offline".
// A broker away for a while costs no answer in the records, and the newest state goes out
// when it is back.
TEST_F(WatchServiceTest, publishesToABrokerUnderTheSerialNumberAndRecordsThroughItsAbsence) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), "");
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), "#"), "");
    telemetry::ModuleTelemetry t = module->telemetry();
    t.V[2] = 3302;
    module->setFixedTelemetry(t);
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.port());
    const auto watch = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "watch",   "--port", link.toStdString(), "--baud",         "115200",
            "--every", "0.1",    "--quiet",          "--mqtt",         url,
            "--lang",  "en",     "--data-dir",       dir.toStdString()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunVerbInProcess(args);
    };
    const VerbRun r = watch({"--count", "3"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const QString id = "QOR3U48100-0001";
    const auto state = probe.waitFor(
        "qorbms/" + id + "/state",
        [](const QByteArray& p) { return QJsonDocument::fromJson(p).object().contains("V3"); },
        5000);
    ASSERT_TRUE(state) << r.err;
    EXPECT_EQ(QJsonDocument::fromJson(state->payload).object().value("V3").toInteger(), 3302);
    const auto config = probe.waitFor(
        "homeassistant/sensor/qorbms_" + id + "/V3/config", [](const QByteArray&) { return true; },
        5000);
    ASSERT_TRUE(config);
    // The configs stay on the broker for a Home Assistant that subscribes later.
    MqttProbe late;
    ASSERT_EQ(late.connect(broker.port(), "homeassistant/#"), "");
    const auto kept = late.waitFor(
        "homeassistant/sensor/qorbms_" + id + "/V3/config", [](const QByteArray&) { return true; },
        5000);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->retained);
    const QJsonObject device =
        QJsonDocument::fromJson(config->payload).object().value("device").toObject();
    EXPECT_FALSE(device.value("sw_version").toString().isEmpty()) << config->payload.toStdString();
    EXPECT_TRUE(probe.waitFor("qorbms/" + id + "/availability", "offline", 5000));

    // The broker goes away for 4 s while --record runs; every answer is recorded and the
    // newest state is published when it is back.
    const std::size_t before = probe.count();
    QTimer::singleShot(500, [&broker] { broker.stop(); });
    QTimer::singleShot(4500, [&broker] { broker.restart(); });
    const VerbRun outage = watch({"--count", "60", "--record", "--keep-going"});
    ASSERT_EQ(outage.exit, 0) << outage.err;
    EXPECT_EQ(ReadBytes(dir + "/DataAccess/NoModule.csv").count("\r\n"), 61)
        << "the header and every answer (the first run did not record)";
    EXPECT_TRUE(probe.waitFor(
        "qorbms/" + id + "/state", [](const QByteArray&) { return true; }, 10000, before))
        << outage.err;

    const VerbRun secret =
        RunVerbInProcess({"watch", "--port", link.toStdString(), "--mqtt",
                          "mqtt://user:hunter2@127.0.0.1:1883", "--data-dir", dir.toStdString()});
    EXPECT_EQ(secret.exit, 2);
    EXPECT_EQ(secret.err.find("hunter2"), std::string::npos) << secret.err;
}

// The end of a --count run waits until the broker acknowledged the state it took: one answer
// leaves one state at the broker.
TEST_F(WatchServiceTest, theLastStateOfACountedRunReachesTheBroker) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), "");
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), "qorbms/+/state"), "");
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.port());
    const VerbRun r =
        RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200", "--count", "1",
                          "--quiet", "--mqtt", url, "--data-dir", dir.toStdString()});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Acknowledged before the run ended: it is at the broker, and so with the probe soon.
    EXPECT_TRUE(probe.waitFor(
        "qorbms/QOR3U48100-0001/state", [](const QByteArray&) { return true; }, 5000))
        << r.err;
    EXPECT_EQ(probe.count(), 1U);
}

// What MQTT cannot carry or a broker silently ignores is refused before anything starts.
TEST_F(WatchServiceTest, aPrefixOrCredentialsMqttCannotUseAreRefused) {
    const QString credentials = dir + "/long.cred";
    WriteBytes(credentials, QByteArray(70000, 'u') + "\npassword\n");
    QFile::setPermissions(credentials, QFile::ReadOwner | QFile::WriteOwner);
    const struct {
        const char* option;
        std::string value;
        const char* says;
    } cases[] = {
        {"--ha-prefix", "$SYS", "$SYS"},
        {"--ha-prefix", "", "empty"},
        {"--ha-prefix", "ha/+/x", "ha/+/x"},
        {"--ha-prefix", "#", "#"},
        {"--mqtt-credentials", credentials.toStdString(), "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const VerbRun r =
            RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200", "--count",
                              "1", "--mqtt", "mqtt://127.0.0.1:1", c.option, c.value, "--lang",
                              "en", "--data-dir", dir.toStdString()});
        EXPECT_EQ(r.exit, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// Another program's exclusive lock on Data.db, longer than the 5 s a write waits: the rows
// wait and are written, in order, when it goes. Every answer is in the CSV file, in Data.db
// and in its Outbox for the server.
TEST_F(WatchServiceTest, aLongLockOnDataDbLosesNoRow) {
    const struct {
        int lockMs;
        int count;
    } cases[] = {{6000, 80}, {30000, 330}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lockMs);
        const QString data = FreshQDir("watch-locked");
        const std::string server =
            "postgresql://qorbms@127.0.0.1:" + std::to_string(FreeLocalPort()) + "/nowhere";
        const auto watch = [&](int count) {
            return RunVerbInProcess({"watch", "--port", link.toStdString(), "--baud", "115200",
                                     "--every", "0.1", "--count", std::to_string(count), "--record",
                                     "--quiet", "--database", server, "--data-dir",
                                     data.toStdString()});
        };
        const VerbRun first = watch(1);  // Data.db with its tables, in WAL mode
        ASSERT_EQ(first.exit, 0) << first.err;
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
            holder.setDatabaseName(data + "/DataAccess/Data.db");
            ASSERT_TRUE(holder.open());
            QSqlQuery lock(holder);
            ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
            QTimer::singleShot(c.lockMs, [&holder] { holder.commit(); });
            const VerbRun r = watch(c.count);
            // Exit 0: no record was told lost (that ends a recording run with 5).
            EXPECT_EQ(r.exit, 0) << r.err;
            lock.finish();
        }
        QSqlDatabase::removeDatabase("lock-holder");
        const int answers = 1 + c.count;
        EXPECT_EQ(ReadBytes(data + "/DataAccess/NoModule.csv").count("\r\n"), 1 + answers);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lock-check");
            db.setDatabaseName(data + "/DataAccess/Data.db");
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("SELECT count(*) FROM NoModule") && q.next());
            EXPECT_EQ(q.value(0).toInt(), answers);
            ASSERT_TRUE(q.exec("SELECT count(*) FROM Outbox") && q.next());
            EXPECT_EQ(q.value(0).toInt(), answers);
            // In the order they came.
            ASSERT_TRUE(q.exec("SELECT count(*) FROM NoModule a JOIN NoModule b "
                               "ON b.rowid = a.rowid + 1 WHERE b.RecordTime < a.RecordTime") &&
                        q.next());
            EXPECT_EQ(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase("lock-check");
    }
}

// A data folder that cannot hold the records at all ends `watch --record` at once (exit 5).
TEST_F(WatchServiceTest, aDataFolderThatCannotBeUsedEndsARecordingRunAtOnce) {
    const QString file = dir + "/a-file";
    WriteBytes(file, "not a folder");
    for (const QString& folder : {file, QStringLiteral("/proc"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(folder.toStdString());
        const VerbRun r = RunVerbInProcess(
            {"watch", "--port", link.toStdString(), "--baud", "115200", "--every", "0.1", "--count",
             "3", "--record", "--keep-going", "--lang", "en", "--data-dir", folder.toStdString()});
        EXPECT_EQ(r.exit, 5) << r.err;
        EXPECT_NE(r.err.find(folder.toStdString()), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no answer before the folder is known to be usable";
    }
}

// Records that cannot be kept (a full disk: NoModule.csv is /dev/full): the message carries
// the system's reason; with --keep-going the run goes on and counts them in the metrics,
// without it the run ends after 30 s of it (exit 5).
TEST_F(WatchServiceTest, recordsThatCannotBeKeptAreCountedOrEndTheRun) {
    const QString data = FreshQDir("watch-full");
    ASSERT_TRUE(QDir().mkpath(data + "/DataAccess"));
    ASSERT_TRUE(QFile::link("/dev/full", data + "/DataAccess/NoModule.csv"));
    const auto args = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {
            "watch",   "--port",     link.toStdString(), "--baud",  "115200",
            "--every", "0.1",        "--record",         "--quiet", "--lang",
            "en",      "--data-dir", data.toStdString()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const int metrics = FreeLocalPort();
    HttpExchange scraped;
    QTimer::singleShot(1500, [&] { scraped = Get(static_cast<quint16>(metrics), "/metrics"); });
    const VerbRun going = RunVerbInProcess(
        args({"--keep-going", "--count", "20", "--metrics", std::to_string(metrics)}));
    EXPECT_EQ(going.exit, 5) << going.err;
    EXPECT_NE(going.err.find("No space left on device"), std::string::npos) << going.err;
    EXPECT_TRUE(QString::fromUtf8(scraped.body())
                    .contains(QRegularExpression(
                        R"(qorbms_record_errors_total\{serial="[^"]+",reason="csv"\} [1-9])")))
        << scraped.body().toStdString();

    // A bound for the test only: a run that never ends on its own is stopped after 60 s.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { std::raise(SIGTERM); });
    stop.start(60000);
    QElapsedTimer clock;
    clock.start();
    const VerbRun ended = RunVerbInProcess(args({}));
    stop.stop();
    EXPECT_EQ(ended.exit, 5) << ended.err;
    EXPECT_NE(ended.err.find("no record could be kept for 30 s; ending the run"), std::string::npos)
        << ended.err;
    EXPECT_GE(clock.elapsed(), 30000);
}

// A database server that takes the connection and never answers holds the end of a run no
// longer than the 10 s the run waits for it.
TEST_F(WatchServiceTest, aServerThatNeverAnswersHoldsTheEndNoLongerThanItsBound) {
    QTcpServer silent;  // the kernel completes the connection; nobody ever answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    const VerbRun r = RunVerbInProcess(
        {"watch", "--port", link.toStdString(), "--baud", "115200", "--count", "1", "--record",
         "--quiet", "--database",
         "postgresql://qorbms@127.0.0.1:" + std::to_string(silent.serverPort()) + "/fleet",
         "--data-dir", dir.toStdString()});
    EXPECT_EQ(r.exit, 0) << r.err;
    // The 10 s of the end, and the second the run itself takes at most.
    EXPECT_LT(clock.elapsed(), 11500) << r.err;
}

}  // namespace
}  // namespace qor::test
