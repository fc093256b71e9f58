// Cost of recording one telemetry answer: the CSV line (open, append, close, or appended to
// a file kept open with a flush per line) and the prepared insert into the WAL-mode table.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "common/csv_writer.h"
#include "sample_telemetry.h"
#include "store/sql_table_writer.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_record_store.h"

namespace {

qor::telemetry::ModuleTelemetry Record() {
    qor::telemetry::ModuleTelemetry t = qor::bench::SampleTelemetry();
    return t;
}

void BM_CsvAppend(benchmark::State& state) {
    QTemporaryDir dir;
    const auto record = Record();
    const std::string time = qor::telemetry::RecordTimeNow();
    qor::telemetry::TelemetryCsv csv(qor::telemetry::TelemetryCsvPath(dir.path()));
    for (auto _ : state) {
        const auto result = csv.append(time, record);
        benchmark::DoNotOptimize(result.ok);
        if (!result.ok) state.SkipWithError("CSV append failed");
    }
}
BENCHMARK(BM_CsvAppend);

// The same line into a file that stays open (a log kept for a period), flushed every line.
void BM_CsvKeptOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const auto record = Record();
    const std::string time = qor::telemetry::RecordTimeNow();
    qor::common::CsvWriter writer(dir.filePath(QStringLiteral("kept.csv")), {},
                                  qor::common::CsvWriter::Mode::KeepOpen);
    for (auto _ : state) {
        const auto result = writer.writeEncodedLine(qor::telemetry::TelemetryCsvLine(time, record));
        if (!result.ok()) state.SkipWithError("CSV write failed");
    }
}
BENCHMARK(BM_CsvKeptOpen);

void BM_PreparedInsertWal(benchmark::State& state) {
    QTemporaryDir dir;
    qor::store::SqlTableWriter db(qor::store::DataDbConnection(dir.path()),
                                  qor::telemetry::NoModuleTable());
    const auto record = Record();
    if (!db.insert(qor::telemetry::NoModuleRow(record)).isEmpty())
        state.SkipWithError("cannot open the database");
    for (auto _ : state) {
        const QString error = db.insert(qor::telemetry::NoModuleRow(record));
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
