// The trend page with 100,000 samples x 27 series at 1400 x 900, offscreen: a full redraw
// (the page painted into an image), a zoom (the reduction redone), a new sample while
// following (painted with the whole page, and as the frame of its own it gets on screen), the
// memory the page adds, and opening and drawing a 100,000-line NoModule.csv.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "telemetry/auto_query_model.h"
#include "trends/trend_export.h"
#include "trends/trend_page.h"
#include "window_benchmark_main.h"

namespace {

using qor::trends::TrendPage;

constexpr int kSamples = 100000;
constexpr qint64 kStart = 1'700'000'000'000;

qor::telemetry::ModuleTelemetry Record(int n) {
    qor::telemetry::ModuleTelemetry t;
    for (std::size_t i = 0; i < t.V.size(); ++i)
        t.V[i] =
            static_cast<std::uint16_t>(3200 + (n / 50 + int(i) * 7) % 200 + (n * 13 + int(i)) % 9);
    t.I = (n % 3600) * 10 - 18000;
    for (std::size_t i = 0; i < t.T.size(); ++i)
        t.T[i] = static_cast<std::int16_t>(20 + (n / 600 + int(i)) % 15);
    t.SOC = static_cast<std::uint16_t>(100 - (n / 1000) % 100);
    t.SOCHealth = 98;
    return t;
}

struct PageFixture {
    qor::bench::BenchPrompts prompts;
    qor::telemetry::AutoQueryModel model;
    std::unique_ptr<TrendPage> page;

    explicit PageFixture(int samples) {
        for (int n = 0; n < samples; ++n) model.appendSample(Record(n), 98, kStart + n * 1000LL);
        page = std::make_unique<TrendPage>(prompts, &model, QDir::tempPath());
        page->resize(1400, 900);
        page->show();
        QCoreApplication::processEvents();
        page->flushRedraw();
    }
};

// The whole page painted once, as a frame on screen is.
void BM_TrendFullRedraw(benchmark::State& state) {
    PageFixture f(kSamples);
    if (state.range(0) != 0) f.page->showAll();  // all 100,000 samples in view
    f.page->flushRedraw();
    QImage image(f.page->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        f.page->render(&painter);
    }
    qsizetype points = 0;
    for (int s = 0; s < qor::trends::kSeriesCount; ++s) points += f.page->seriesPoints(s).size();
    state.counters["points"] = double(points);
}
BENCHMARK(BM_TrendFullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A zoom step over all samples: the 27 series reduced again, then painted.
void BM_TrendZoom(benchmark::State& state) {
    PageFixture f(kSamples);
    f.page->showAll();
    f.page->flushRedraw();
    QImage image(f.page->size(), QImage::Format_ARGB32_Premultiplied);
    double factor = 0.999;
    for (auto _ : state) {
        f.page->zoomTime(factor, kStart + kSamples / 2 * 1000LL);
        factor = 1.0 / factor;
        f.page->flushRedraw();
        QPainter painter(&image);
        f.page->render(&painter);
    }
}
BENCHMARK(BM_TrendZoom)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A new sample while following with 100,000 samples stored. Arg: samples per drawn frame
// (1: every sample gets its own frame, as at the automatic query's pace; 0: never drawn, the
// cost of taking the sample in).
void BM_TrendNewSample(benchmark::State& state) {
    PageFixture f(kSamples);
    const int perFrame = static_cast<int>(state.range(0));
    QImage image(f.page->size(), QImage::Format_ARGB32_Premultiplied);
    int n = kSamples;
    for (auto _ : state) {
        f.model.appendSample(Record(n), 98, kStart + n * 1000LL);
        if (perFrame == 0) ++n;
        if (perFrame > 0 && ++n % perFrame == 0) {
            f.page->flushRedraw();
            QPainter painter(&image);
            f.page->render(&painter);
        }
    }
}
BENCHMARK(BM_TrendNewSample)
    ->Arg(0)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// Counts the paint events of the page's widgets and the pixels they cover.
class PaintCounter final : public QObject {
  public:
    qint64 paints = 0;
    qint64 pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            ++paints;
            pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

// One new sample that gets a frame of its own, as on screen while following: the page's
// redraw, then the window paints what changed through its backing store (only the chart
// views, not the whole page). Counters: paint events and painted pixels per sample.
void BM_TrendSampleFrame(benchmark::State& state) {
    PageFixture f(kSamples);
    PaintCounter counter;
    for (QWidget* w : f.page->findChildren<QWidget*>()) w->installEventFilter(&counter);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    counter.paints = counter.pixels = 0;
    int n = kSamples;
    for (auto _ : state) {
        f.model.appendSample(Record(n), 98, kStart + n * 1000LL);
        ++n;
        f.page->flushRedraw();
        // The view's update request, then the paint it asks for.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
    state.counters["pixels"] = double(counter.pixels) / double(state.iterations());
}
BENCHMARK(BM_TrendSampleFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Resident memory the page adds to a store of 100,000 samples, with all of them in view.
void BM_TrendMemory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        qor::bench::BenchPrompts prompts;
        qor::telemetry::AutoQueryModel model;
        for (int n = 0; n < kSamples; ++n) model.appendSample(Record(n), 98, kStart + n * 1000LL);
        malloc_trim(0);
        const double before = qor::bench::RssMb();
        state.ResumeTiming();
        auto page = std::make_unique<TrendPage>(prompts, &model, QDir::tempPath());
        page->resize(1400, 900);
        page->show();
        QCoreApplication::processEvents();
        page->showAll();
        page->flushRedraw();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["page_MB"] = qor::bench::RssMb() - before;
        state.counters["store_MB"] = double(model.sampleBytes()) / (1024.0 * 1024.0);
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrendMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening a 100,000-line NoModule.csv on the page and drawing it.
void BM_TrendOpenCsv(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NoModule.csv"));
    {
        std::vector<qor::trends::Sample> samples;
        samples.reserve(kSamples);
        for (int n = 0; n < kSamples; ++n)
            samples.push_back(qor::trends::SampleOf(Record(n), kStart + n * 1000LL));
        if (!qor::trends::WriteTrendCsv(path, samples)) state.SkipWithError("cannot write");
    }
    PageFixture f(0);
    QImage image(f.page->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (!f.page->openRecordFile(path) || f.page->samples().size() != kSamples)
            state.SkipWithError("not read");
        f.page->flushRedraw();
        QPainter painter(&image);
        f.page->render(&painter);
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TrendOpenCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return qor::bench::RunWindowBenchmarks(argc, argv);
}
