// The trend page over a live sample store: following the newest sample, the reduced points
// as the store grows (added one by one, they equal a full rebuild), zoom, the legend and the
// hover text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineSeries>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QValueAxis>
#include <string>

#include "common/language.h"
#include "support/scripted_prompts.h"
#include "telemetry/auto_query_model.h"
#include "trends/trend_chart_view.h"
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
    // Fewer samples than the span: the axis covers the samples' own extent.
    EXPECT_EQ(page->rangeFrom(), kStart);
    EXPECT_EQ(page->rangeTo(), kStart + 4000);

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
    // From the left edge on (before it, where nothing is drawn, the points added one by one
    // may keep one more point of the column the edge lies in); both enter at or before it.
    const auto fromEdge = [&](const QList<QPointF>& points) {
        QList<QPointF> inside;
        for (const QPointF& p : points)
            if (p.x() >= double(page->rangeFrom())) inside.append(p);
        return inside;
    };
    for (int s = 0; s < kSeriesCount; ++s) {
        // Compared as a whole, reported at the first difference.
        const QList<QPointF> full = fromEdge(page->seriesPoints(s));
        const QList<QPointF> grown = fromEdge(incremental[std::size_t(s)]);
        const auto diff = std::mismatch(full.begin(), full.end(), grown.begin(), grown.end());
        EXPECT_TRUE(diff.first == full.end() && diff.second == grown.end())
            << "series " << s << " differs at point " << (diff.first - full.begin()) << " of "
            << full.size() << " / " << grown.size();
        EXPECT_LE(page->seriesPoints(s).first().x(), double(page->rangeFrom())) << s;
        EXPECT_LE(incremental[std::size_t(s)].first().x(), double(page->rangeFrom())) << s;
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

TEST_F(TrendPageTest, legendEntriesToggleTheirSeries) {
    add(0, kStart);
    page->flushRedraw();
    // A click on the legend entry hides its series; the entry stays (dimmed) to show it again.
    auto* view = page->findChild<QChartView*>("CV_TrendCells");
    ASSERT_NE(view, nullptr);
    const QList<QRectF> entries = page->legendEntries(TrendChart::Cells);
    ASSERT_EQ(entries.size(), 17);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entries[3].center().toPoint());
    EXPECT_FALSE(page->lineSeries(3)->isVisible());
    EXPECT_TRUE(page->lineSeries(4)->isVisible());
    EXPECT_EQ(page->legendEntries(TrendChart::Cells).size(), 17);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entries[3].center().toPoint());
    EXPECT_TRUE(page->lineSeries(3)->isVisible());
    EXPECT_TRUE(page->following()) << "a click on the legend is no rubber band";

    // The chart's markers (kept for every series) toggle the same way.
    QChart* cells = page->chart(TrendChart::Cells);
    const QList<QLegendMarker*> markers = cells->legend()->markers(page->lineSeries(kSpreadSeries));
    ASSERT_EQ(markers.size(), 1);
    emit markers[0]->clicked();
    EXPECT_FALSE(page->lineSeries(kSpreadSeries)->isVisible());
    emit markers[0]->clicked();
    EXPECT_TRUE(page->lineSeries(kSpreadSeries)->isVisible());
    EXPECT_EQ(cells->legend()->markers().size(), 17);
    EXPECT_EQ(page->legendEntries(TrendChart::Temperatures).size(), 8);
    EXPECT_EQ(page->legendEntries(TrendChart::Current).size(), 1);
    EXPECT_EQ(page->legendEntries(TrendChart::Soc).size(), 1);
}

// In a 1024 x 740 window the page gets about 1000 x 600; narrower still, in either language,
// every legend entry lies whole inside its chart and below the plot, none over another.
TEST_F(TrendPageTest, theLegendsHoldEveryEntryInBothLanguages) {
    add(0, kStart);
    for (const bool english : {false, true}) {
        ASSERT_TRUE(
            common::ApplyLanguage(english ? common::Language::English : common::Language::Chinese));
        for (const QSize size : {QSize(1000, 600), QSize(640, 480)}) {
            page->resize(size);
            QCoreApplication::processEvents();
            page->flushRedraw();
            for (const TrendChart which : {TrendChart::Cells, TrendChart::Current,
                                           TrendChart::Temperatures, TrendChart::Soc}) {
                const auto* view =
                    qobject_cast<const QChartView*>(page->chart(which)->scene()->views().first());
                const QRectF bounds = QRectF(view->viewport()->rect());
                const QRectF plot = view->mapFromScene(page->chart(which)->mapRectToScene(
                                                           page->chart(which)->plotArea()))
                                        .boundingRect();
                const QList<QRectF> entries = page->legendEntries(which);
                const auto name = [&](qsizetype i) {
                    return std::to_string(int(which)) + " entry " + std::to_string(i) +
                           (english ? " en " : " zh ") + std::to_string(size.width());
                };
                for (qsizetype i = 0; i < entries.size(); ++i) {
                    EXPECT_TRUE(bounds.contains(entries[i])) << name(i);
                    EXPECT_GE(entries[i].top(), plot.bottom()) << name(i);
                    for (qsizetype j = 0; j < i; ++j)
                        EXPECT_FALSE(entries[i].intersects(entries[j])) << name(i);
                }
            }
        }
        // The spread's entry and axis title are in the language chosen.
        EXPECT_EQ(page->lineSeries(kSpreadSeries)->name(), english ? "Spread" : "压差");
        const QList<QAbstractAxis*> right =
            page->chart(TrendChart::Cells)->axes(Qt::Vertical, page->lineSeries(kSpreadSeries));
        ASSERT_EQ(right.size(), 1);
        EXPECT_EQ(right[0]->alignment(), Qt::AlignRight);
        EXPECT_EQ(right[0]->titleText(), english ? "Spread [mV]" : "压差【mV】");
        EXPECT_TRUE(right[0]->isTitleVisible());
    }
    ASSERT_TRUE(common::ApplyLanguage(common::Language::Chinese));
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

// The axes, grid and legend are drawn once into a picture; a new sample inside the value
// range redraws only what moves, while a resize, a new value range or a language change
// draws the picture anew.
TEST_F(TrendPageTest, aNewSampleKeepsThePictureOfWhatDoesNotMove) {
    auto* view = page->findChild<TrendChartView*>("CV_TrendCells");
    ASSERT_NE(view, nullptr);
    const auto settle = [&] {
        page->flushRedraw();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        view->repaint();
    };
    for (int n = 0; n < 20; ++n) add(n, kStart + n * 1000);
    settle();
    const int drawn = view->staticDraws();
    for (int n = 20; n < 40; ++n) {
        add(n, kStart + n * 1000);  // the same values over again: the same value axes
        settle();
    }
    EXPECT_EQ(view->staticDraws(), drawn);

    telemetry::ModuleTelemetry high = Record(40);
    high.V[0] = 3600;
    model.appendSample(high, 0, kStart + 40'000);
    settle();
    EXPECT_GT(view->staticDraws(), drawn) << "a new value range";
    const int ranged = view->staticDraws();
    page->resize(1200, 800);
    settle();
    EXPECT_GT(view->staticDraws(), ranged) << "a resize";
    const int resized = view->staticDraws();
    widgets::RetranslateCaptions();
    settle();
    EXPECT_GT(view->staticDraws(), resized) << "a language change";
}

// While following, a new sample moves the drawn lines left by whole pixel columns and draws
// only the columns the newest segments touch. Each such frame equals the frame drawn whole:
// a sample a column, two in one column (its lowest and highest change), a pause that breaks
// the lines, a sample that leaves the value range (drawn whole).
TEST_F(TrendPageTest, scrolledFramesEqualFramesDrawnWhole) {
    page->resize(1000, 600);
    int n = 0;
    qint64 t = kStart;
    // More than the span, so the range scrolls.
    for (; n < 700; ++n, t += 1000) add(n, t);
    const QList<TrendChartView*> views = page->findChildren<TrendChartView*>();
    ASSERT_EQ(views.size(), kChartCount);
    const auto shown = [](TrendChartView* view) { return view->viewport()->grab().toImage(); };
    page->flushRedraw();
    for (TrendChartView* view : views) shown(view);
    const auto* currentAxis =
        qobject_cast<const QValueAxis*>(page->chart(TrendChart::Current)->axes(Qt::Vertical)[0]);
    ASSERT_LE(currentAxis->min(), -2500) << "the lines lie inside the plot";
    ASSERT_GE(currentAxis->max(), 2400);
    const qint64 steps[] = {1000, 1000, 400, 400, 400, 2500, 1000, 45000, 1000, 1000, 700, 1300};
    int scrolled = 0;
    for (const qint64 step : steps) {
        add(n++, t);
        t += step;
        page->flushRedraw();
        for (TrendChartView* view : views) {
            const int before = view->lineDraws();
            const QImage frame = shown(view);
            scrolled += view->lineDraws() == before ? 1 : 0;
            view->invalidateLines();
            const QImage whole = shown(view);
            EXPECT_GT(view->lineDraws(), before);
            ASSERT_EQ(frame.size(), whole.size());
            int differing = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    differing += frame.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
            EXPECT_EQ(differing, 0)
                << view->objectName().toStdString() << " after a step of " << step << " ms";
        }
    }
    EXPECT_GT(scrolled, int(std::size(steps)) * kChartCount / 2) << "most frames only scroll";

    // A value far outside the range: new value axes, every line drawn anew.
    telemetry::ModuleTelemetry high = Record(n);
    high.I = 30000;
    model.appendSample(high, 0, t);
    page->flushRedraw();
    auto* current = page->findChild<TrendChartView*>("CV_TrendCurrent");
    const int before = current->lineDraws();
    shown(current);
    EXPECT_EQ(current->lineDraws(), before + 1);
}

// Qt Charts cuts a value label that has no room to "…": in both languages, at the sizes the
// page gets in a 1024 x 740 window and smaller, no label of any chart is cut, with values as
// wide as the records allow.
TEST_F(TrendPageTest, noAxisLabelIsCut) {
    telemetry::ModuleTelemetry t = Record(0);
    for (auto& v : t.V) v = 65535;
    t.I = -2000000000;
    t.T[0] = -32768;
    model.appendSample(t, 0, kStart);
    t = Record(1);
    t.V[0] = 0;
    t.I = 2000000000;
    t.T[0] = 32767;
    t.SOC = 65535;
    model.appendSample(t, 0, kStart + 1000);
    for (const bool english : {false, true}) {
        ASSERT_TRUE(
            common::ApplyLanguage(english ? common::Language::English : common::Language::Chinese));
        for (const QSize size : {QSize(1000, 600), QSize(1000, 560), QSize(800, 480)}) {
            page->resize(size);
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::processEvents();
                page->flushRedraw();
            }
            for (int c = 0; c < kChartCount; ++c) {
                QChart* chart = page->chart(static_cast<TrendChart>(c));
                int labels = 0;
                for (const QGraphicsItem* item : chart->scene()->items()) {
                    if (!item->isVisible()) continue;
                    QString text;
                    if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item))
                        text = rich->toPlainText();
                    else if (const auto* plain = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
                        text = plain->text();
                    if (text.isEmpty()) continue;
                    ++labels;
                    EXPECT_FALSE(text.contains(QChar(0x2026)) || text.contains("..."))
                        << "chart " << c << (english ? " en " : " zh ") << size.width() << "x"
                        << size.height() << ": " << text.toStdString();
                }
                EXPECT_GE(labels, 3) << "chart " << c << ": a title and two value labels at least";
            }
        }
    }
    ASSERT_TRUE(common::ApplyLanguage(common::Language::Chinese));
}

TEST_F(TrendPageTest, valueAxesTickOnRoundNumbers) {
    const auto labels = [&](TrendChart which) {
        const auto* axis =
            qobject_cast<const QValueAxis*>(page->chart(which)->axes(Qt::Vertical).first());
        QStringList ticks;
        for (int i = 0; i < axis->tickCount(); ++i)
            ticks << QString::asprintf(
                axis->labelFormat().toLatin1().constData(),
                axis->min() + i * (axis->max() - axis->min()) / (axis->tickCount() - 1));
        return ticks.join(", ").toStdString();
    };
    EXPECT_EQ(labels(TrendChart::Current), "-1, 0, 1, 2") << "an empty chart";
    telemetry::ModuleTelemetry t = Record(0);
    t.I = -18000;
    model.appendSample(t, 0, kStart);
    t.I = -2000;
    model.appendSample(t, 0, kStart + 1000);
    page->flushRedraw();
    EXPECT_EQ(labels(TrendChart::Current), "-20000, -15000, -10000, -5000, 0");
    EXPECT_EQ(labels(TrendChart::Soc), "49, 50, 51") << "a flat series";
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
