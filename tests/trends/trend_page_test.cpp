// The trend page over a live sample store: following the newest sample, the reduced points
// as the store grows (added one by one, they equal a full rebuild), zoom, the legend and the
// hover text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineSeries>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>

#include "support/scripted_prompts.h"
#include "telemetry/auto_query_model.h"
#include "trends/trend_page.h"
#include "widgets/captions.h"

namespace qor::trends {
namespace {

constexpr qint64 kStart = 1'700'000'000'000;

telemetry::ModuleTelemetry Record(int n) {
    telemetry::ModuleTelemetry t;
    for (std::size_t i = 0; i < t.V.size(); ++i)
        t.V[i] = static_cast<std::uint16_t>(3300 + int(i) + (n * 7 + int(i) * 3) % 11);
    t.I = (n % 50) * 100 - 2500;
    for (std::size_t i = 0; i < t.T.size(); ++i) t.T[i] = static_cast<std::int16_t>(20 + n % 5);
    t.SOC = static_cast<std::uint16_t>(50 + n % 40);
    return t;
}

class TrendPageTest : public testing::Test {
  protected:
    void SetUp() override {
        page = std::make_unique<TrendPage>(prompts, &model, QString());
        page->resize(1400, 900);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->flushRedraw();
    }
    void add(int n, qint64 ms) { model.appendSample(Record(n), 0, ms); }

    test::ScriptedPrompts prompts;
    telemetry::AutoQueryModel model;
    std::unique_ptr<TrendPage> page;
};

TEST_F(TrendPageTest, followsTheNewestSampleAndDrawsEachSeries) {
    EXPECT_EQ(page->objectName(), "TS_Trend");
    EXPECT_TRUE(page->following());
    for (int n = 0; n < 5; ++n) add(n, kStart + n * 1000);
    page->flushRedraw();
    // Fewer samples than pixels: every sample is a point of every series.
    for (const int s :
         {0, 15, kSpreadSeries, kCurrentSeries, kFirstTemperatureSeries, kSocSeries}) {
        const QList<QPointF> points = page->seriesPoints(s);
        ASSERT_EQ(points.size(), 5) << s;
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(points[n].x(), double(kStart + n * 1000));
            EXPECT_EQ(points[n].y(), SeriesValue(model.samples()[std::size_t(n)], s)) << s;
        }
    }
    // The curve starts at the left edge and the range is the default span.
    EXPECT_EQ(page->rangeFrom(), kStart);
    EXPECT_EQ(page->rangeTo() - page->rangeFrom(), TrendPage::kDefaultSpanMs);

    // Past the span, the range scrolls with the newest sample.
    add(5, kStart + TrendPage::kDefaultSpanMs + 5000);
    page->flushRedraw();
    EXPECT_EQ(page->rangeTo(), kStart + TrendPage::kDefaultSpanMs + 5000);
    // The older samples left the range; the newest one before it stays so the line enters.
    EXPECT_EQ(page->seriesPoints(0).size(), 2);
}

TEST_F(TrendPageTest, samplesAddedWhileFollowingEqualAFullRebuild) {
    // About 3 samples per pixel column over more than one span, so columns fill, scroll out
    // and keep a spike.
    const int count = 3000;
    for (int n = 0; n < count; ++n) {
        telemetry::ModuleTelemetry t = Record(n);
        if (n == 2500) t.V[4] = 4500;
        model.appendSample(t, 0, kStart + n * 250);
        if (n % 7 == 0) page->flushRedraw();
    }
    page->flushRedraw();
    std::array<QList<QPointF>, kSeriesCount> incremental;
    for (int s = 0; s < kSeriesCount; ++s) incremental[std::size_t(s)] = page->seriesPoints(s);

    page->zoomTime(1.0, 0);  // same range, rebuilt from the samples
    page->flushRedraw();
    for (int s = 0; s < kSeriesCount; ++s) {
        // Compared as a whole, reported at the first difference.
        const QList<QPointF> full = page->seriesPoints(s);
        const QList<QPointF>& grown = incremental[std::size_t(s)];
        const auto diff = std::mismatch(full.begin(), full.end(), grown.begin(), grown.end());
        EXPECT_TRUE(diff.first == full.end() && diff.second == grown.end())
            << "series " << s << " differs at point " << (diff.first - full.begin()) << " of "
            << full.size() << " / " << grown.size();
        EXPECT_LE(page->seriesPoints(s).size(), 2 * 1400 + 4);
    }
    const QList<QPointF> v5 = page->seriesPoints(4);
    EXPECT_TRUE(std::any_of(v5.begin(), v5.end(), [](const QPointF& p) { return p.y() == 4500; }));
}

TEST_F(TrendPageTest, zoomKeepsTheSpikeAndFewPoints) {
    const int count = 20000;
    for (int n = 0; n < count; ++n) {
        telemetry::ModuleTelemetry t = Record(n);
        if (n == 12345) t.T[2] = 90;
        model.appendSample(t, 0, kStart + n * 1000);
    }
    page->showAll();
    page->flushRedraw();
    EXPECT_FALSE(page->following());
    const auto hasSpike = [&] {
        const QList<QPointF> p = page->seriesPoints(kFirstTemperatureSeries + 2);
        return std::any_of(p.begin(), p.end(), [](const QPointF& q) { return q.y() == 90; });
    };
    const auto maxPoints = [&] {
        qsizetype most = 0;
        for (int s = 0; s < kSeriesCount; ++s) most = std::max(most, page->seriesPoints(s).size());
        return most;
    };
    EXPECT_TRUE(hasSpike());
    EXPECT_LE(maxPoints(), 2 * 1400 + 4);
    EXPECT_GT(maxPoints(), 100);

    // Zoomed in around the spike by the wheel's steps, and by a range (the rubber band).
    const qint64 spikeAt = kStart + 12345 * 1000;
    for (int step = 0; step < 10; ++step) {
        page->zoomTime(0.5, spikeAt);
        page->flushRedraw();
        EXPECT_TRUE(hasSpike()) << "step " << step;
        EXPECT_LE(page->rangeFrom(), spikeAt);
        EXPECT_GE(page->rangeTo(), spikeAt);
    }
    page->setRange(spikeAt - 60000, spikeAt + 60000);
    page->flushRedraw();
    EXPECT_TRUE(hasSpike());
    EXPECT_EQ(page->seriesPoints(0).size(), 121 + 2) << "all samples in range and one each side";

    // The follow box brings the range back to the newest sample.
    page->findChild<QCheckBox*>("CB_TrendFollow")->setChecked(true);
    page->flushRedraw();
    EXPECT_EQ(page->rangeTo(), kStart + (count - 1) * 1000);
}

TEST_F(TrendPageTest, wheelAndRubberBandZoomTheTimeAxis) {
    for (int n = 0; n < 600; ++n) add(n, kStart + n * 1000);
    page->flushRedraw();
    auto* view = page->findChild<QChartView*>("CV_TrendCurrent");
    ASSERT_NE(view, nullptr);
    const QRectF plot = view->chart()->plotArea();
    const QPoint middle = view->mapFromScene(view->chart()->mapToScene(plot.center()));

    // One wheel step in while following: a shorter span, still ending at the newest sample.
    const qint64 span = page->rangeTo() - page->rangeFrom();
    QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    page->flushRedraw();
    EXPECT_TRUE(page->following());
    EXPECT_EQ(page->rangeTo() - page->rangeFrom(), qint64(double(span) * 0.8));
    EXPECT_GE(page->rangeTo(), kStart + 599 * 1000);

    // A rubber band over the left half of the plot: that time range, follow mode left.
    const qint64 from = page->rangeFrom();
    const qint64 to = page->rangeTo();
    const QPoint left =
        view->mapFromScene(view->chart()->mapToScene(QPointF(plot.left() + 2, plot.center().y())));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, left);
    QTest::mouseMove(view->viewport(), middle);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle);
    page->flushRedraw();
    EXPECT_FALSE(page->following());
    const double mid = double(from) + double(to - from) / 2;
    EXPECT_NEAR(double(page->rangeTo()), mid, double(to - from) * 0.02);
    EXPECT_NEAR(double(page->rangeFrom()), double(from), double(to - from) * 0.02);
    // The other charts show the same range.
    const auto* axis =
        qobject_cast<QDateTimeAxis*>(page->chart(TrendChart::Cells)->axes(Qt::Horizontal).first());
    EXPECT_EQ(axis->min().toMSecsSinceEpoch(), page->rangeFrom());
    EXPECT_EQ(axis->max().toMSecsSinceEpoch(), page->rangeTo());
}

TEST_F(TrendPageTest, legendMarkersToggleTheirSeries) {
    add(0, kStart);
    page->flushRedraw();
    QChart* cells = page->chart(TrendChart::Cells);
    const QList<QLegendMarker*> markers = cells->legend()->markers(page->lineSeries(3));
    ASSERT_EQ(markers.size(), 1);
    emit markers[0]->clicked();
    EXPECT_FALSE(page->lineSeries(3)->isVisible());
    EXPECT_TRUE(markers[0]->isVisible()) << "the marker stays to show it again";
    EXPECT_TRUE(page->lineSeries(4)->isVisible());
    emit markers[0]->clicked();
    EXPECT_TRUE(page->lineSeries(3)->isVisible());
    EXPECT_EQ(cells->legend()->markers().size(), 17);
    EXPECT_EQ(page->chart(TrendChart::Temperatures)->legend()->markers().size(), 8);
}

TEST_F(TrendPageTest, hoverNamesTheNearestSampleWithItsTimeAndValue) {
    EXPECT_EQ(page->hoverText(0, kStart), QString());
    add(0, kStart);
    add(1, kStart + 1000);
    add(2, kStart + 5000);
    const auto timeOf = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
    };
    const struct {
        qint64 at;
        int sample;
    } cases[] = {{kStart - 9000, 0}, {kStart + 400, 0},  {kStart + 600, 1},
                 {kStart + 2999, 1}, {kStart + 3001, 2}, {kStart + 99000, 2}};
    for (const auto& c : cases) {
        const QString text = page->hoverText(kCurrentSeries, c.at);
        const qint64 t = kStart + (c.sample == 2 ? 5000 : c.sample * 1000);
        EXPECT_TRUE(text.contains(timeOf(t))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(Record(c.sample).I))) << text.toStdString();
        EXPECT_TRUE(text.startsWith("I")) << text.toStdString();
    }
}

TEST_F(TrendPageTest, aHiddenPageDrawsNothingUntilShown) {
    page->hide();
    for (int n = 0; n < 3; ++n) add(n, kStart + n * 1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->seriesPoints(0).isEmpty());
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->seriesPoints(0).size() == 3; }, 2000));
}

TEST_F(TrendPageTest, nothingRunsWhileIdle) {
    for (int n = 0; n < 3; ++n) add(n, kStart + n * 1000);
    const auto activeTimers = [&] {
        int active = 0;
        for (const QTimer* t : page->findChildren<QTimer*>()) active += t->isActive() ? 1 : 0;
        return active;
    };
    EXPECT_EQ(activeTimers(), 1) << "a change schedules one redraw";
    // A new axis scale may take one more pass (its labels change the plot's width); then the
    // page settles and nothing runs until the next change.
    int turns = 0;
    while (activeTimers() > 0 && turns < 5) {
        QCoreApplication::processEvents();
        ++turns;
    }
    EXPECT_LT(turns, 5) << "the redraws settle";
    EXPECT_EQ(page->seriesPoints(0).size(), 3);
    QTest::qWait(100);
    EXPECT_EQ(activeTimers(), 0) << "no wake-ups once drawn";
}

TEST_F(TrendPageTest, aLanguageChangeAppliesTheCaptionsAgain) {
    const struct {
        const char* name;
        const char* caption;
    } controls[] = {{"CB_TrendFollow", "跟随最新"}, {"B_TrendAll", "全部显示"},
                    {"B_TrendLive", "实时数据"},    {"B_TrendOpen", "打开记录..."},
                    {"B_TrendPng", "导出PNG..."},   {"B_TrendSvg", "导出SVG..."},
                    {"B_TrendCsv", "导出CSV..."}};
    for (const auto& c : controls) {
        auto* button = page->findChild<QAbstractButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
        button->setText("stale");
    }
    page->chart(TrendChart::Current)->setTitle("stale");
    widgets::RetranslateCaptions();  // what installing or removing a translator runs
    for (const auto& c : controls)
        EXPECT_EQ(page->findChild<QAbstractButton*>(c.name)->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(page->chart(TrendChart::Current)->title(), "电流【mA】");
    EXPECT_EQ(TrendPage::kCaption, "    曲线图显示   ");
}

}  // namespace
}  // namespace qor::trends
