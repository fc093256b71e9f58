// The metrics service's costs: answer() on the reading thread (it copies the record under a
// lock), the /metrics page written for one scrape, and one whole scrape over loopback TCP.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include "monitoring/metrics_service.h"
#include "sample_telemetry.h"

namespace {

using qor::monitoring::MetricsService;

qor::telemetry::ModuleTelemetry Record() {
    qor::telemetry::ModuleTelemetry t = qor::bench::SampleTelemetry();
    t.Alarm = 0x80000004u;
    t.Protection = 0x10u;
    return t;
}

void BM_MetricsAnswer(benchmark::State& state) {
    MetricsService service;
    service.setIdentity(qor::monitoring::MakeIdentity("QOR3U48100-0001", "/dev/ttyUSB0"));
    auto record = Record();
    qint64 ms = 1765731234000;
    for (auto _ : state) {
        record.I = static_cast<std::int32_t>(ms & 0xffff);
        service.answer(record, ms++);
    }
}
BENCHMARK(BM_MetricsAnswer);

void BM_MetricsAnswerError(benchmark::State& state) {
    MetricsService service;
    for (auto _ : state) service.answerError(qor::monitoring::answer_error::kPortLost);
}
BENCHMARK(BM_MetricsAnswerError);

// The page of one scrape with a record: the copy under the lock and the text.
void BM_MetricsRender(benchmark::State& state) {
    MetricsService service;
    service.setIdentity(qor::monitoring::MakeIdentity("QOR3U48100-0001", "/dev/ttyUSB0"));
    service.answer(Record(), 1765731234000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = service.render();
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetricsRender);

// Connect, GET /metrics, read the answer until the service closes: client and service on
// this thread's event loop.
void BM_MetricsScrape(benchmark::State& state) {
    MetricsService service;
    service.setIdentity(qor::monitoring::MakeIdentity("QOR3U48100-0001", "/dev/ttyUSB0"));
    service.answer(Record(), 1765731234000);
    if (!service.listen({QHostAddress(QHostAddress::LocalHost), 0}).isEmpty()) {
        state.SkipWithError("cannot listen");
        return;
    }
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.serverPort());
        socket.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray got;
        while (socket.state() != QAbstractSocket::UnconnectedState) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            got += socket.readAll();
        }
        got += socket.readAll();
        if (!got.startsWith("HTTP/1.1 200 OK")) state.SkipWithError("no 200 answer");
    }
}
BENCHMARK(BM_MetricsScrape);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
