// Host cost of the telemetry path.
//  BM_TelemetryAnswer/S: one 105-byte 0x83 answer from the receive event to the page filled,
//    the CSV line appended and the database row inserted (repaint excluded: the page is not
//    shown). The counter median_us is the median over the individual answers. S = 1: a
//    shared database is configured whose server is down (nothing listens on its port), so
//    every row also gets its outbox row and the forwarder thread backs off; S = 2: the
//    outbox rows alone (the forwarder thread not started); S = 3: as 1, with the field
//    monitors fed as well (the metrics endpoint listening, the MQTT publisher with its broker
//    away); S = 4: as 3 with a throw-away mosquitto broker connected, so every answer is
//    handed on at once. The CSV line and the row are written on the writer thread: the figure
//    is the reading thread's share.
//  BM_AutoQueryColumn/N/E: one column added to an automatic-query table that already holds N
//    samples, with the scroll to the newest column; E = 1 also runs the pending layout and
//    repaint of the shown table, E = 0 measures the column writer alone.
//  BM_AutoQueryMemory: heap growth per sample over 100,000 samples (mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "monitoring/metrics_service.h"
#include "monitoring/mqtt_publisher.h"
#include "protocol/frame.h"
#include "protocol/session.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "support/mosquitto_broker.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/telemetry_controller.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"
#include "window_benchmark_main.h"

namespace {

using qor::telemetry::ModuleTelemetry;

ModuleTelemetry Record(int n) {
    ModuleTelemetry t;
    t.PACK = 52000 + n % 97;
    t.BATT = 51990 + n % 89;
    for (std::size_t i = 0; i < t.V.size(); ++i)
        t.V[i] = static_cast<std::uint16_t>(3200 + (n + static_cast<int>(i) * 7) % 150);
    t.I = (n % 2 ? 1 : -1) * (1000 + n % 500);
    for (std::size_t i = 0; i < t.T.size(); ++i) t.T[i] = static_cast<std::int16_t>(20 + n % 9);
    t.Others = static_cast<std::uint32_t>(n % 32);
    t.Alarm = static_cast<std::uint32_t>(n % 3 == 0 ? 1u << (n % 17) : 0);
    t.Protection = static_cast<std::uint32_t>(n % 5 == 0 ? 1u << (n % 20) : 0);
    t.Balance = static_cast<std::uint32_t>(n % 65536);
    t.BattState = static_cast<std::uint16_t>(n % 3);
    t.SOC = static_cast<std::uint16_t>(n % 101);
    t.SOCHealth = 97;
    t.DiscTimes = static_cast<std::uint32_t>(n);
    t.TotalDiscSOC = static_cast<std::uint32_t>(n * 3);
    return t;
}

std::vector<std::uint8_t> Frame(int n) {
    const auto payload = qor::telemetry::EncodeModuleTelemetry(Record(n));
    std::vector<std::uint8_t> out(128);
    out.resize(qor::protocol::BuildFrame(out, 0, 0x83, payload));
    return out;
}

void BM_TelemetryAnswer(benchmark::State& state) {
    QTemporaryDir dir;
    QWidget window;
    auto* page = new qor::telemetry::TelemetryPage(&window);
    auto* autoPage = new qor::telemetry::AutoQueryPage(&window);
    qor::protocol::ProtocolSession session;
    session.setWriter([](std::span<const std::uint8_t>) {});
    session.setResultSink([](const qor::protocol::ResultLine&) {});
    session.portOpened();
    qor::telemetry::TelemetryService service(session, dir.path(), {});
    qor::telemetry::TelemetryController controller(service, *page, *autoPage, &window);
    std::unique_ptr<qor::store::Forwarder> forwarder;
    if (state.range(0) >= 1) {
        qor::store::ForwarderOptions o;
        o.local = qor::store::DataDbConnection(dir.path());
        o.server =
            *qor::store::ParseDatabaseUrl(QStringLiteral("postgresql://qor@127.0.0.1:%1/down")
                                              .arg(qor::test::FreeLocalPort()))
                 .connection;
        o.dataDir = dir.path();
        o.tables = {qor::telemetry::NoModuleTable()};
        forwarder = std::make_unique<qor::store::Forwarder>(o);
        service.setForwarder(forwarder.get(), [] { return qor::store::OutboxTags{}; });
        if (state.range(0) != 2) forwarder->start();
    }
    std::vector<std::unique_ptr<qor::monitoring::TelemetrySink>> sinks;
    std::unique_ptr<qor::test::MosquittoBroker> broker;
    if (state.range(0) == 4) {
        broker = std::make_unique<qor::test::MosquittoBroker>();
        if (const QString error = broker->start(); !error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    if (state.range(0) >= 3) {
        auto metrics = std::make_unique<qor::monitoring::MetricsService>();
        metrics->listen(
            *qor::monitoring::ParseListenAddress(QString::number(qor::test::FreeLocalPort()))
                 .address);
        sinks.push_back(std::move(metrics));
        // The broker is away (nothing listens on its port): the newest state waits.
        qor::monitoring::MqttPublisherOptions mqtt;
        mqtt.mqtt.url = QStringLiteral("mqtt://127.0.0.1:%1")
                            .arg(broker ? broker->port() : qor::test::FreeLocalPort());
        mqtt.waitForSerial = false;
        qor::monitoring::CheckMqttOptions(mqtt.mqtt);
        auto publisher = std::make_unique<qor::monitoring::MqttPublisher>(mqtt);
        publisher->start();
        sinks.push_back(std::move(publisher));
        for (const auto& sink : sinks)
            sink->setIdentity(qor::monitoring::MakeIdentity("QOR3U48100-0001", "/dev/ttyUSB0"));
        // Connected before the first answer is timed.
        if (broker)
            for (int i = 0;
                 i < 200 &&
                 static_cast<qor::monitoring::MqttPublisher*>(sinks.back().get())->state().link !=
                     qor::monitoring::MqttLink::Connected;
                 ++i)
                QThread::msleep(10);
        service.addRecordObserver([&sinks](const ModuleTelemetry& t, qint64 epochMs) {
            for (const auto& sink : sinks) sink->answer(t, epochMs);
        });
    }
    std::vector<std::vector<std::uint8_t>> frames;
    for (int n = 0; n < 64; ++n) frames.push_back(Frame(n));
    // The first answer creates the folder, the CSV file and the database.
    session.ReceiveData(frames[0].data(), frames[0].size());

    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = frames[++i % frames.size()];
        const auto start = std::chrono::steady_clock::now();
        session.ReceiveData(f.data(), f.size());
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        // The writer thread's reports, outside the timed part, as the event loop takes them.
        if (i % 64 == 0) QCoreApplication::processEvents();
    }
    service.flushRecords();
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_TelemetryAnswer)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

struct AutoQueryFixture {
    QWidget window;
    qor::telemetry::AutoQueryPage* page = new qor::telemetry::AutoQueryPage(&window);
    AutoQueryFixture() {
        window.resize(1000, 700);
        page->resize(1000, 700);
        window.show();
        QCoreApplication::processEvents();
    }
    void add(int n, bool events) {
        page->addSample(Record(n), 97);
        if (events) QCoreApplication::processEvents();
    }
};

void BM_AutoQueryColumn(benchmark::State& state) {
    AutoQueryFixture f;
    const int prefill = static_cast<int>(state.range(0));
    for (int n = 0; n < prefill; ++n) f.page->addSample(Record(n), 97);
    QCoreApplication::processEvents();
    const bool events = state.range(1) != 0;
    int n = prefill;
    for (auto _ : state) f.add(n++, events);
    state.counters["columns"] = f.page->model()->columnCount();
}
BENCHMARK(BM_AutoQueryColumn)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

void BM_AutoQueryMemory(benchmark::State& state) {
    constexpr int kSamples = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        auto* f = new AutoQueryFixture;
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int n = 0; n < kSamples; ++n) {
            f->page->addSample(Record(n), 97);
            if (n % 64 == 0) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_sample"] =
            static_cast<double>(after - before) / static_cast<double>(kSamples);
        delete f;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutoQueryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return qor::bench::RunWindowBenchmarks(argc, argv);
}
