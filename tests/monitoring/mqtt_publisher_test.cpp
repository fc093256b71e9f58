#include "monitoring/mqtt_publisher.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <thread>

#include "monitoring/mqtt_messages.h"
#include "support/mosquitto_broker.h"
#include "support/test_dirs.h"

namespace qor::monitoring {
namespace {

using std::chrono::steady_clock;
using test::MosquittoBroker;
using test::MqttProbe;

constexpr int kWaitMs = 10000;
const QString kSerial = QStringLiteral("QOR-0001");

telemetry::ModuleTelemetry Record(std::int32_t pack) {
    telemetry::ModuleTelemetry t;
    t.PACK = pack;
    t.BATT = pack - 40;
    for (std::size_t i = 0; i < 16; ++i) t.V[i] = static_cast<std::uint16_t>(3300 + i);
    t.I = -2500;
    t.T[0] = 25;
    t.SOC = 80;
    t.SOCHealth = 97;
    t.Alarm = 1U << 12;
    return t;
}

// The PACK value of a state payload (-1 when it is not a state).
qint64 PackOf(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object().value(QStringLiteral("PACK")).toInteger(-1);
}

std::function<bool(const QByteArray&)> PackIs(qint64 pack) {
    return [pack](const QByteArray& p) { return PackOf(p) == pack; };
}

MqttPublisherOptions Options(const QString& url) {
    MqttPublisherOptions o;
    o.mqtt.url = url;
    o.mqtt.discoveryPrefix = QStringLiteral("ha");
    const QString error = CheckMqttOptions(o.mqtt);
    EXPECT_EQ(error, QString());
    return o;
}

MqttPublisherOptions PlainOptions(const MosquittoBroker& broker) {
    return Options(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()));
}

ModuleIdentity Known() {
    return MakeIdentity(kSerial, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("V2.13"));
}

// Waits until the publisher's state satisfies `accept` (polling; bounded by timeoutMs).
bool WaitForState(const MqttPublisher& p, const std::function<bool(const MqttState&)>& accept,
                  int timeoutMs = kWaitMs) {
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (steady_clock::now() < deadline) {
        if (accept(p.state())) return true;
        QThread::msleep(10);
    }
    return accept(p.state());
}

// How long one answer() took, in ms.
double AnswerMs(MqttPublisher& p, std::int32_t pack) {
    const auto start = steady_clock::now();
    p.answer(Record(pack), QDateTime::currentMSecsSinceEpoch());
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

QString CredentialsFile(const QString& user, const QString& password) {
    const QString path = QString::fromStdString((test::FreshDir("cred") / "mqtt.cred").string());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((user + u'\n' + password + u'\n').toUtf8());
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return path;
}

TEST(MqttPublisherTest, publishesDiscoveryAvailabilityAndStateThenOfflineOnStop) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("#")), QString());

    std::mutex seenMutex;
    std::vector<MqttState> seen;
    MqttPublisher publisher(PlainOptions(broker), Known(), [&](const MqttState& s) {
        std::lock_guard lock(seenMutex);
        seen.push_back(s);
    });
    publisher.start();
    publisher.answer(Record(53120), QDateTime::currentMSecsSinceEpoch());

    const QString state = QStringLiteral("qorbms/QOR-0001/state");
    const QString availability = QStringLiteral("qorbms/QOR-0001/availability");
    const auto first = probe.waitFor(state, PackIs(53120), kWaitMs);
    ASSERT_TRUE(first.has_value()) << broker.log().toStdString();
    const QJsonObject json = QJsonDocument::fromJson(first->payload).object();
    EXPECT_EQ(json.value(QStringLiteral("I")).toInteger(), -2500);
    EXPECT_EQ(json.value(QStringLiteral("SOCHealth")).toInteger(), 97);
    EXPECT_EQ(json.value(QStringLiteral("cellSpread")).toInteger(), 15);
    EXPECT_TRUE(json.value(QStringLiteral("time")).toString().contains(u'T'));
    EXPECT_FALSE(first->retained);
    EXPECT_TRUE(probe.waitFor(availability, "online", kWaitMs).has_value());
    ASSERT_TRUE(probe.waitFor(
        QStringLiteral("ha/sensor/qorbms_QOR-0001/V1/config"),
        [](const QByteArray& p) { return !p.isEmpty(); }, kWaitMs));
    // Every config of the module arrived.
    ASSERT_TRUE(probe.waitFor(
        QStringLiteral("ha/binary_sensor/qorbms_QOR-0001/fault_switch_off/config"),
        [](const QByteArray& p) { return !p.isEmpty(); }, kWaitMs));
    std::size_t configs = 0;
    for (const auto& m : probe.messages())
        if (m.topic.startsWith(QStringLiteral("ha/"))) ++configs;
    EXPECT_EQ(configs, DiscoveryMessages(Known(), QStringLiteral("ha")).size());

    // A later answer goes out as it comes.
    publisher.answer(Record(53200), QDateTime::currentMSecsSinceEpoch());
    EXPECT_TRUE(probe.waitFor(state, PackIs(53200), kWaitMs).has_value());
    EXPECT_TRUE(WaitForState(publisher, [](const MqttState& s) {
        return s.link == MqttLink::Connected && s.waiting == 0 && s.published == 2 &&
               s.error.isEmpty();
    }));

    const std::size_t before = probe.count();
    const auto stopStart = steady_clock::now();
    publisher.stop();
    EXPECT_LT(steady_clock::now() - stopStart, std::chrono::seconds(5));
    EXPECT_TRUE(probe.waitFor(availability, "offline", kWaitMs, before).has_value());
    EXPECT_EQ(publisher.state().link, MqttLink::Stopped);
    {
        std::lock_guard lock(seenMutex);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().link, MqttLink::Stopped);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                [](const MqttState& s) { return s.link == MqttLink::Connected; }));
    }
    // The retained messages a new subscriber gets: offline and the configs.
    MqttProbe late;
    ASSERT_EQ(late.connect(broker.port(), QStringLiteral("#")), QString());
    const auto retained = late.waitFor(availability, "offline", kWaitMs);
    ASSERT_TRUE(retained.has_value());
    EXPECT_TRUE(retained->retained);
    EXPECT_TRUE(late.waitFor(
        QStringLiteral("ha/sensor/qorbms_QOR-0001/PACK/config"),
        [](const QByteArray& p) { return !p.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(late.messagesOn(state).empty());  // states are not retained
}

TEST(MqttPublisherTest, holdsTheNewestStateUntilTheSerialNumberIsKnown) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("#")), QString());

    MqttPublisherOptions options = PlainOptions(broker);
    options.mqtt.discovery = false;
    MqttPublisher publisher(options, MakeIdentity({}, QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    publisher.answer(Record(51000), 0);
    publisher.answer(Record(51001), 0);
    EXPECT_TRUE(WaitForState(publisher, [](const MqttState& s) {
        return s.link == MqttLink::WaitingForSerial && s.waiting == 1;
    }));
    publisher.setIdentity(Known());
    ASSERT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(51001), kWaitMs));
    // Only the newest waited; nothing went out under the port's id, no configs without discovery.
    EXPECT_EQ(probe.messagesOn(QStringLiteral("qorbms/QOR-0001/state")).size(), std::size_t{1});
    for (const auto& m : probe.messages()) {
        EXPECT_FALSE(m.topic.contains(QStringLiteral("port-"))) << m.topic.toStdString();
        EXPECT_FALSE(m.topic.startsWith(QStringLiteral("ha/"))) << m.topic.toStdString();
    }

    // Without waitForSerial the port's id is used at once.
    MqttPublisherOptions eager = PlainOptions(broker);
    eager.waitForSerial = false;
    eager.mqtt.discovery = false;
    MqttPublisher portPublisher(eager, MakeIdentity({}, QStringLiteral("/dev/ttyUSB1")));
    portPublisher.start();
    portPublisher.answer(Record(52000), 0);
    EXPECT_TRUE(probe.waitFor(QStringLiteral("qorbms/port-ttyUSB1/state"), PackIs(52000), kWaitMs));
}

TEST(MqttPublisherTest, anotherIdSaysOfflineUnderTheOldOneAndANewVersionRenewsTheConfigs) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("#")), QString());

    MqttPublisherOptions options = PlainOptions(broker);
    options.waitForSerial = false;
    MqttPublisher publisher(options, MakeIdentity({}, QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    publisher.answer(Record(50100), 0);
    const QString portAvailability = QStringLiteral("qorbms/port-ttyUSB0/availability");
    ASSERT_TRUE(probe.waitFor(QStringLiteral("qorbms/port-ttyUSB0/state"), PackIs(50100), kWaitMs));
    ASSERT_TRUE(probe.waitFor(portAvailability, "online", kWaitMs));

    // The serial number is read: the port's id goes offline, the module's comes online.
    std::size_t before = probe.count();
    publisher.setIdentity(Known());
    publisher.answer(Record(50101), 0);
    EXPECT_TRUE(probe.waitFor(portAvailability, "offline", kWaitMs, before));
    EXPECT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/availability"), "online", kWaitMs));
    EXPECT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(50101), kWaitMs));

    // A new version answer: the configs go out again with it.
    const QString config = QStringLiteral("ha/sensor/qorbms_QOR-0001/SOC/config");
    ASSERT_TRUE(probe.waitFor(
        config, [](const QByteArray& p) { return p.contains("V2.13"); }, kWaitMs));
    before = probe.count();
    publisher.setIdentity(
        MakeIdentity(kSerial, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("V3.01")));
    EXPECT_TRUE(probe.waitFor(
        config, [](const QByteArray& p) { return p.contains("V3.01"); }, kWaitMs, before));
    EXPECT_TRUE(probe.messagesOn(QStringLiteral("qorbms/QOR-0001/availability")).back().payload ==
                "online");
    // No entities for the port's id.
    for (const auto& m : probe.messages())
        if (m.topic.startsWith(QStringLiteral("ha/"))) {
            EXPECT_FALSE(m.topic.contains(QStringLiteral("port-"))) << m.topic.toStdString();
        }
}

TEST(MqttPublisherTest, withAPickUpPeriodTheThreadFetchesTheNewestAnswerItself) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("qorbms/#")), QString());

    MqttPublisherOptions options = PlainOptions(broker);
    options.pickUpMs = 50;
    MqttPublisher publisher(options, Known());
    publisher.start();
    ASSERT_TRUE(
        WaitForState(publisher, [](const MqttState& s) { return s.link == MqttLink::Connected; }));
    for (std::int32_t pack = 56000; pack < 56005; ++pack) {
        publisher.answer(Record(pack), 0);
        ASSERT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(pack), kWaitMs));
    }
}

TEST(MqttPublisherTest, reconnectsAfterTheBrokerWasAwayAndSendsTheNewestState) {
    MosquittoBroker broker;
    test::BrokerOptions brokerOptions;
    brokerOptions.keepSessions = true;  // the probe's subscription survives the restart
    ASSERT_EQ(broker.start(brokerOptions), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("qorbms/#"), {}, {}, true), QString());

    MqttPublisher publisher(PlainOptions(broker), Known());
    publisher.start();
    publisher.answer(Record(50000), 0);
    const QString state = QStringLiteral("qorbms/QOR-0001/state");
    ASSERT_TRUE(probe.waitFor(state, PackIs(50000), kWaitMs));

    broker.stop();
    EXPECT_TRUE(WaitForState(publisher, [](const MqttState& s) {
        return s.link == MqttLink::Connecting && !s.error.isEmpty();
    })) << publisher.state().error.toStdString();
    // 20 s away; answers keep coming and return at once.
    double slowest = 0;
    const auto awayUntil = steady_clock::now() + std::chrono::seconds(20);
    std::int32_t pack = 50001;
    while (steady_clock::now() < awayUntil) {
        slowest = std::max(slowest, AnswerMs(publisher, pack++));
        QThread::msleep(250);
    }
    const std::int32_t newest = pack - 1;
    EXPECT_LT(slowest, 200.0);  // generous: answer() never waits on the network
    const MqttState away = publisher.state();
    EXPECT_EQ(away.link, MqttLink::Connecting);
    EXPECT_EQ(away.waiting, 1);
    EXPECT_TRUE(away.error.contains(QStringLiteral("127.0.0.1:%1").arg(broker.port())))
        << away.error.toStdString();

    ASSERT_EQ(broker.restart(), QString());
    const auto back = probe.waitFor(state, PackIs(newest), kWaitMs);
    ASSERT_TRUE(back.has_value()) << broker.log().toStdString();
    EXPECT_TRUE(WaitForState(publisher, [](const MqttState& s) {
        return s.link == MqttLink::Connected && s.waiting == 0 && s.error.isEmpty();
    }));
    // Only the newest of the answers handed in while away went out.
    for (const auto& m : probe.messagesOn(state))
        EXPECT_TRUE(PackOf(m.payload) == 50000 || PackOf(m.payload) == newest) << PackOf(m.payload);
}

TEST(MqttPublisherTest, theBrokerSaysOfflineWhenThePublishingProcessIsKilled) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("qorbms/#")), QString());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral(QOR_MQTT_CHILD), {QString::number(broker.port())});
    ASSERT_TRUE(child.waitForStarted(5000));
    const QString availability = QStringLiteral("qorbms/CHILD1/availability");
    ASSERT_TRUE(probe.waitFor(availability, "online", kWaitMs));
    ASSERT_TRUE(probe.waitFor(QStringLiteral("qorbms/CHILD1/state"), PackIs(0), kWaitMs));

    const std::size_t before = probe.count();
    child.kill();  // SIGKILL: no clean stop
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const auto will = probe.waitFor(availability, "offline", kWaitMs, before);
    ASSERT_TRUE(will.has_value()) << broker.log().toStdString();
}

TEST(MqttPublisherTest, connectsOverTlsWithTheGivenCa) {
    MosquittoBroker broker;
    test::BrokerOptions tls;
    tls.tls = true;
    ASSERT_EQ(broker.start(tls), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.plainPort(), QStringLiteral("qorbms/#")), QString());

    MqttPublisherOptions options =
        Options(QStringLiteral("mqtts://127.0.0.1:%1").arg(broker.port()));
    options.mqtt.caFile = broker.caFile();
    ASSERT_EQ(CheckMqttOptions(options.mqtt), QString());
    MqttPublisher publisher(options, Known());
    publisher.start();
    publisher.answer(Record(54000), 0);
    ASSERT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(54000), kWaitMs))
        << publisher.state().error.toStdString() << broker.log().toStdString();

    // The system's CAs do not know the throw-away CA: a TLS error, and answers still return.
    MqttPublisherOptions system =
        Options(QStringLiteral("mqtts://127.0.0.1:%1").arg(broker.port()));
    ASSERT_EQ(system.mqtt.caPath, QStringLiteral("/etc/ssl/certs"));
    MqttPublisher refused(system, Known());
    refused.start();
    EXPECT_LT(AnswerMs(refused, 1), 200.0);
    EXPECT_TRUE(WaitForState(refused, [](const MqttState& s) {
        return s.link == MqttLink::Connecting && !s.error.isEmpty() && s.waiting == 1;
    })) << refused.state().error.toStdString();
    EXPECT_TRUE(refused.state().error.contains(QStringLiteral("TLS")))
        << refused.state().error.toStdString();
    EXPECT_LT(AnswerMs(refused, 2), 200.0);
}

TEST(MqttPublisherTest, aWrongPasswordIsAClearErrorAndTheRightOneConnects) {
    MosquittoBroker broker;
    test::BrokerOptions login;
    login.user = QStringLiteral("station1");
    login.password = QStringLiteral("right horse");
    ASSERT_EQ(broker.start(login), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("qorbms/#"), login.user, login.password),
              QString());

    MqttPublisherOptions wrong = PlainOptions(broker);
    wrong.mqtt.credentialsFile = CredentialsFile(login.user, QStringLiteral("wrong horse"));
    ASSERT_EQ(CheckMqttOptions(wrong.mqtt), QString());
    MqttPublisher refused(wrong, Known());
    refused.start();
    refused.answer(Record(1), 0);
    EXPECT_TRUE(WaitForState(refused, [](const MqttState& s) {
        return s.link == MqttLink::Connecting && s.error.contains(QStringLiteral("not authorised"));
    })) << refused.state().error.toStdString();
    EXPECT_FALSE(refused.state().error.contains(QStringLiteral("wrong horse")));
    EXPECT_LT(AnswerMs(refused, 2), 200.0);
    EXPECT_EQ(refused.state().waiting, 1);

    MqttPublisherOptions right = PlainOptions(broker);
    right.mqtt.credentialsFile = CredentialsFile(login.user, login.password);
    ASSERT_EQ(CheckMqttOptions(right.mqtt), QString());
    MqttPublisher accepted(right, Known());
    accepted.start();
    accepted.answer(Record(55000), 0);
    EXPECT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(55000), kWaitMs));
}

TEST(MqttPublisherTest, noBrokerIsAnErrorThatNamesTheServer) {
    const int port = test::FreeLocalPort();
    MqttPublisher publisher(Options(QStringLiteral("mqtt://127.0.0.1:%1").arg(port)), Known());
    publisher.start();
    publisher.answer(Record(1), 0);
    EXPECT_TRUE(WaitForState(publisher, [&](const MqttState& s) {
        return s.link == MqttLink::Connecting && s.waiting == 1 &&
               s.error.contains(QStringLiteral("127.0.0.1:%1").arg(port));
    })) << publisher.state().error.toStdString();
    const auto stopStart = steady_clock::now();
    publisher.stop();
    EXPECT_LT(steady_clock::now() - stopStart, std::chrono::seconds(3));
    EXPECT_EQ(publisher.state().link, MqttLink::Stopped);
}

// stop() right after an answer: the state taken still reaches the broker, acknowledged before
// the connection ends, whether the connection was up or still being made (a `watch --count 1`
// ends a moment after its first answer).
TEST(MqttPublisherTest, theStateTakenJustBeforeStopReachesTheBroker) {
    MosquittoBroker broker;
    ASSERT_EQ(broker.start(), QString());
    MqttProbe probe;
    ASSERT_EQ(probe.connect(broker.port(), QStringLiteral("qorbms/#")), QString());
    for (const bool connectedFirst : {false, true}) {
        SCOPED_TRACE(connectedFirst ? "connected" : "connecting");
        MqttPublisherOptions o = PlainOptions(broker);
        o.stopWaitMs = 5000;
        MqttPublisher publisher(o, Known());
        publisher.start();
        if (connectedFirst) {
            ASSERT_TRUE(WaitForState(
                publisher, [](const MqttState& st) { return st.link == MqttLink::Connected; }));
        }
        const std::int32_t pack = connectedFirst ? 61001 : 61000;
        publisher.answer(Record(pack), 0);
        publisher.stop();
        EXPECT_TRUE(probe.waitFor(QStringLiteral("qorbms/QOR-0001/state"), PackIs(pack), kWaitMs));
        EXPECT_EQ(publisher.state().published, 1);
    }
}

// A broker that takes the connection and then stops answering: the keep-alive runs out and
// the error says so (libmosquitto's own text for it is "Unknown error.").
TEST(MqttPublisherTest, aLostKeepAliveIsToldAsSuch) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Accepts one connection, says CONNACK (accepted) and then reads without answering.
    std::thread silent([server] {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0) return;
        char buffer[512];
        if (::recv(client, buffer, sizeof buffer, 0) > 0) {
            const unsigned char connack[] = {0x20, 0x02, 0x00, 0x00};
            [[maybe_unused]] const ssize_t n = ::send(client, connack, sizeof connack, 0);
        }
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
    });
    MqttPublisherOptions o =
        Options(QStringLiteral("mqtt://127.0.0.1:%1").arg(ntohs(address.sin_port)));
    o.keepAliveS = 5;  // the shortest libmosquitto takes
    MqttPublisher publisher(o, Known());
    publisher.start();
    EXPECT_TRUE(WaitForState(publisher,
                             [](const MqttState& st) { return st.link == MqttLink::Connected; }));
    EXPECT_TRUE(WaitForState(
        publisher, [](const MqttState& st) { return st.error.contains(QStringLiteral("保活")); },
        30000))
        << publisher.state().error.toStdString();
    EXPECT_FALSE(publisher.state().error.contains(QStringLiteral("Unknown error")));
    publisher.stop();
    ::shutdown(server, SHUT_RDWR);
    ::close(server);
    silent.join();
}

}  // namespace
}  // namespace qor::monitoring
