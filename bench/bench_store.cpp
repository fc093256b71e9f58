// Cost of recording one telemetry answer: the CSV line (open, append, close) and the
// prepared insert into the WAL-mode table.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "store/telemetry_csv.h"
#include "store/telemetry_database.h"
#include "telemetry/module_telemetry.h"

namespace {

qor::telemetry::ModuleTelemetry Record() {
    qor::telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.BATT = 51900;
    for (std::size_t k = 0; k < t.V.size(); ++k) t.V[k] = static_cast<std::uint16_t>(3240 + k);
    t.I = -1500;
    for (std::size_t k = 0; k < t.T.size(); ++k) t.T[k] = static_cast<std::int16_t>(25 + k);
    t.Alarm = 0x80000000u;
    t.BattState = 2;
    t.SOC = 87;
    t.SOCHealth = 99;
    t.DiscTimes = 321;
    t.TotalDiscSOC = 4294967295u;
    return t;
}

void BM_CsvAppend(benchmark::State& state) {
    QTemporaryDir dir;
    const auto record = Record();
    const std::string time = qor::telemetry::RecordTimeNow();
    for (auto _ : state) {
        const auto result = qor::store::AppendTelemetryCsv(dir.path(), time, record);
        benchmark::DoNotOptimize(result.ok);
        if (!result.ok) state.SkipWithError("CSV append failed");
    }
}
BENCHMARK(BM_CsvAppend);

void BM_PreparedInsertWal(benchmark::State& state) {
    QTemporaryDir dir;
    qor::store::TelemetryDatabase db(dir.path());
    const auto record = Record();
    if (!db.InsertTelemetryRow(record).isEmpty()) state.SkipWithError("cannot open the database");
    for (auto _ : state) {
        const QString error = db.InsertTelemetryRow(record);
        if (!error.isEmpty()) state.SkipWithError("insert failed");
    }
}
BENCHMARK(BM_PreparedInsertWal);

// The text forms every consumer writes (CSV, grids).
void BM_TelemetryTexts(benchmark::State& state) {
    const auto record = Record();
    for (auto _ : state) benchmark::DoNotOptimize(qor::telemetry::TelemetryTexts(record));
}
BENCHMARK(BM_TelemetryTexts);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
