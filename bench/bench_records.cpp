// Host cost of the record pages.
//  BM_HistoryTransfer: a whole 65,535-record history (13,107 frames of 437 bytes, long form)
//    fed to the window's session one frame at a time, each followed by one pass of the event
//    loop with the page "历史告警" shown (layout and repaint of the grid included). Counters:
//    median_us / p99_us / max_us per frame, first_us for the first frame of the first
//    transfer (it adds the 65,535 grid rows), and rss_mb: the growth of the resident set over
//    the first transfer (grid rows, records and view).
//  BM_SaveCsv/K: the CSV file of a full grid of 65,535 rows; K = 0 history, K = 1 auto-saved.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "app/main_window.h"
#include "bench_support.h"
#include "common/data_paths.h"
#include "protocol/frame.h"
#include "protocol/session.h"
#include "records/record_batch.h"
#include "records/record_csv.h"
#include "records/record_layouts.h"
#include "records/record_log.h"
#include "widgets/prompts.h"
#include "window_benchmark_main.h"

namespace {

using Clock = std::chrono::steady_clock;
using qor::records::AutoRecord;
using qor::records::HistoryForm;
using qor::records::HistoryRecord;

constexpr std::size_t kFullLog = 65535;

// Record k with a status that names several bits, so the texts are not the shortest ones.
HistoryRecord History(std::size_t k) {
    HistoryRecord r;
    r.start = {2024,
               5,
               3,
               8,
               static_cast<std::uint8_t>(k % 24),
               static_cast<std::uint8_t>(k % 60),
               static_cast<std::uint8_t>(k % 60)};
    r.end = r.start;
    r.end.second = static_cast<std::uint8_t>((k + 7) % 60);
    r.mode = static_cast<std::uint32_t>(k % 3);
    r.current = -12345 + static_cast<std::int32_t>(k % 1000);
    r.voltage = 52000 + static_cast<std::int32_t>(k % 999);
    r.capacity = 40000 + static_cast<std::int32_t>(k % 777);
    r.protection = (1u << (k % 19)) | 1u;
    r.fault = k % 3 == 0 ? 1u << (k % 10) : 0;
    r.temperature = static_cast<std::int16_t>(20 + k % 10);
    r.temperatures = {21, 22, 23, -4};
    for (std::size_t i = 0; i < r.cells.size(); ++i)
        r.cells[i] = static_cast<std::uint16_t>(3200 + (k + i) % 150);
    return r;
}

AutoRecord Auto(std::size_t k) {
    const HistoryRecord h = History(k);
    AutoRecord r;
    r.stamp = h.start;
    r.mode = h.mode;
    r.current = h.current;
    r.voltage = static_cast<std::uint32_t>(h.voltage);
    r.capacity = static_cast<std::uint32_t>(h.capacity);
    r.protection = h.protection;
    r.fault = h.fault;
    r.temperature = h.temperature;
    r.temperatures = h.temperatures;
    r.cells = h.cells;
    return r;
}

// The frames of a whole history transfer of `total` records.
std::vector<std::vector<std::uint8_t>> HistoryFrames(std::size_t total) {
    std::vector<std::vector<std::uint8_t>> frames;
    const std::size_t slot = qor::records::HistoryRecordSize(HistoryForm::Long);
    std::size_t delivered = 0;
    do {
        const std::size_t n = std::min<std::size_t>(5, total - delivered);
        delivered += n;
        std::vector<std::uint8_t> payload(1 + qor::records::BatchSize(slot), 0);
        const std::span<std::uint8_t> batch = std::span(payload).subspan(1);
        qor::records::EncodeBatchHeader(
            {static_cast<std::uint16_t>(total), static_cast<std::uint16_t>(delivered),
             static_cast<std::uint16_t>(n)},
            batch);
        for (std::size_t i = 0; i < n; ++i)
            qor::records::EncodeHistoryRecord(History(delivered - n + i + 1), HistoryForm::Long,
                                              batch, qor::records::SlotOffset(i, slot));
        std::vector<std::uint8_t> frame(payload.size() + 8);
        frame.resize(qor::protocol::BuildFrame(frame, 0, 0x99, payload));
        frames.push_back(std::move(frame));
    } while (delivered < total);
    return frames;
}

void BM_HistoryTransfer(benchmark::State& state) {
    QTemporaryDir dir;
    qor::common::SetDataDir(dir.path());
    qor::bench::BenchPrompts prompts(qor::widgets::Answer::No, true);
    qor::app::MainFormOptions options;
    options.recordFolder = dir.path();
    qor::app::TMainForm window(prompts, options);
    window.start();
    window.session().state.LoggedIn = true;
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PC_All"));
    pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TS_HisAlarm")));
    window.show();
    QApplication::processEvents();

    const auto frames = HistoryFrames(kFullLog);
    std::vector<double> micros;
    micros.reserve(frames.size() * 4);
    double rssGrowth = -1;
    double first = -1;
    for (auto _ : state) {
        const double before = qor::bench::RssMb();
        for (const auto& frame : frames) {
            const Clock::time_point start = Clock::now();
            window.session().ReceiveData(frame.data(), frame.size());
            QApplication::processEvents();
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (first < 0) first = micros.back();
        }
        if (rssGrowth < 0) rssGrowth = qor::bench::RssMb() - before;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["first_us"] = first;
    state.counters["rss_mb"] = rssGrowth;
    window.hide();
    qor::common::SetDataDir(QString());
}
BENCHMARK(BM_HistoryTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveCsv(benchmark::State& state) {
    qor::records::HistoryLog history;
    qor::records::AutoRecordLog autoRecords;
    history.setRowCount(kFullLog);
    autoRecords.setRowCount(kFullLog);
    for (std::size_t k = 1; k <= kFullLog; ++k) {
        history.put(k, {History(k), HistoryForm::Long});
        autoRecords.put(k, Auto(k));
    }
    const qor::records::RecordRows& rows =
        state.range(0) == 0 ? static_cast<const qor::records::RecordRows&>(history) : autoRecords;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.csv"));
    for (auto _ : state) {
        if (qor::records::SaveRecordCsv(path, rows) != qor::records::CsvSaveResult::Written)
            state.SkipWithError("the file was not written");
    }
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_SaveCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return qor::bench::RunWindowBenchmarks(argc, argv);
}
