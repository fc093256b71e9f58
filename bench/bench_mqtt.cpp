// Host cost of handing a telemetry answer to the MQTT publisher: answer() with a connected
// broker (a throw-away mosquitto on 127.0.0.1) and with the broker away; and what the
// publisher's own thread spends on one state and on the discovery configs.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QThread>
#include <chrono>

#include "monitoring/mqtt_messages.h"
#include "monitoring/mqtt_publisher.h"
#include "sample_telemetry.h"
#include "support/mosquitto_broker.h"

namespace {

using namespace qor::monitoring;

qor::telemetry::ModuleTelemetry Record() {
    qor::telemetry::ModuleTelemetry t = qor::bench::SampleTelemetry();
    return t;
}

MqttPublisherOptions Options(int port) {
    MqttPublisherOptions o;
    o.mqtt.url = QStringLiteral("mqtt://127.0.0.1:%1").arg(port);
    CheckMqttOptions(o.mqtt);
    return o;
}

void AnswerLoop(benchmark::State& state, MqttPublisher& publisher) {
    const auto record = Record();
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    for (auto _ : state) publisher.answer(record, ++ms);
    state.counters["published"] = double(publisher.state().published);
}

void BM_AnswerConnected(benchmark::State& state) {
    qor::test::MosquittoBroker broker;
    if (const QString error = broker.start(); !error.isEmpty()) {
        state.SkipWithError(error.toLocal8Bit().constData());
        return;
    }
    MqttPublisher publisher(Options(broker.port()),
                            MakeIdentity(QStringLiteral("BENCH1"), QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    for (int i = 0; i < 500 && publisher.state().link != MqttLink::Connected; ++i)
        QThread::msleep(10);
    if (publisher.state().link != MqttLink::Connected) {
        state.SkipWithError("not connected");
        return;
    }
    AnswerLoop(state, publisher);
}
BENCHMARK(BM_AnswerConnected);

// One answer at a time, as a module answers: each answer() wakes the idle publisher's thread
// (an eventfd write); the state goes out before the next answer. answer_ns: answer() alone
// (Time also counts waiting for the publish).
// Argument: MqttPublisherOptions::pickUpMs.
void BM_AnswerWakingThePublisher(benchmark::State& state) {
    qor::test::MosquittoBroker broker;
    if (const QString error = broker.start(); !error.isEmpty()) {
        state.SkipWithError(error.toLocal8Bit().constData());
        return;
    }
    MqttPublisherOptions options = Options(broker.port());
    options.pickUpMs = int(state.range(0));
    MqttPublisher publisher(options,
                            MakeIdentity(QStringLiteral("BENCH1"), QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    for (int i = 0; i < 500 && publisher.state().link != MqttLink::Connected; ++i)
        QThread::msleep(10);
    const auto record = Record();
    qint64 sent = publisher.state().published;
    double answerNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        publisher.answer(record, ++sent);
        answerNs +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        for (int i = 0; i < 100000 && publisher.state().published < sent; ++i) QThread::usleep(20);
    }
    state.counters["published"] = double(publisher.state().published);
    state.counters["answer_ns"] = answerNs / double(state.iterations());
}
BENCHMARK(BM_AnswerWakingThePublisher)->Arg(0)->Iterations(2000);
BENCHMARK(BM_AnswerWakingThePublisher)->Arg(10)->Iterations(200);

void BM_AnswerBrokerAway(benchmark::State& state) {
    MqttPublisher publisher(Options(qor::test::FreeLocalPort()),
                            MakeIdentity(QStringLiteral("BENCH1"), QStringLiteral("/dev/ttyUSB0")));
    publisher.start();
    AnswerLoop(state, publisher);
}
BENCHMARK(BM_AnswerBrokerAway);

// The publisher's thread: one state's JSON.
void BM_StateJson(benchmark::State& state) {
    const auto record = Record();
    for (auto _ : state) benchmark::DoNotOptimize(StateJson(record, 1765731723456));
}
BENCHMARK(BM_StateJson);

// The publisher's thread after each connect: every discovery config.
void BM_DiscoveryMessages(benchmark::State& state) {
    const ModuleIdentity identity = MakeIdentity(
        QStringLiteral("BENCH1"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("V2.13"));
    for (auto _ : state)
        benchmark::DoNotOptimize(DiscoveryMessages(identity, QStringLiteral("homeassistant")));
}
BENCHMARK(BM_DiscoveryMessages);

}  // namespace

BENCHMARK_MAIN();
