// The trend page follows the automatic query end to end: the real window, the real serial
// component on a pseudo-terminal and the virtual module at 115200 baud. Every answer the
// automatic-query table takes is a point of every trend series, at its arrival time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "module_window_fixture.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/telemetry_page.h"
#include "trends/trend_page.h"

namespace qor::test {
namespace {

class TrendsE2eTest : public ModuleWindowFixture {};

TEST_F(TrendsE2eTest, trendPageFollowsTheAutomaticQuery) {
    auto* telemetryPage = qobject_cast<telemetry::TelemetryPage*>(window->page("TS_TSBS"));
    auto* autoPage = qobject_cast<telemetry::AutoQueryPage*>(window->page("TS_AutoQuery"));
    auto* trend = window->findChild<trends::TrendPage*>("TS_Trend");
    ASSERT_NE(telemetryPage, nullptr);
    ASSERT_NE(autoPage, nullptr);
    ASSERT_NE(trend, nullptr);
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    click("TB_COMSwitch");
    click("TB_LOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));

    // The trend page is in front while the query runs; its box is ticked on the other page.
    window->showPage(trend);
    ASSERT_TRUE(trend->following());
    telemetryPage->intervalBox()->setEditText("1");
    telemetryPage->autoQueryBox()->click();
    ASSERT_TRUE(telemetryPage->autoQueryBox()->isChecked());

    const telemetry::AutoQueryModel* model = autoPage->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->sampleCounter() >= 3; }, 8000));
    telemetryPage->autoQueryBox()->click();
    ASSERT_FALSE(telemetryPage->autoQueryBox()->isChecked());
    QTest::qWait(400);  // an answer already on the line may still arrive
    QCoreApplication::processEvents();

    // One store, two views: the page draws exactly the samples of the table.
    const auto& samples = model->samples();
    ASSERT_EQ(trend->samples().size(), samples.size());
    EXPECT_EQ(trend->samples().data(), samples.data());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return trend->seriesPoints(0).size() == qsizetype(samples.size()); }, 2000));
    for (int s = 0; s < trends::kSeriesCount; ++s) {
        const QList<QPointF> points = trend->seriesPoints(s);
        ASSERT_EQ(points.size(), qsizetype(samples.size())) << "series " << s;
        for (std::size_t n = 0; n < samples.size(); ++n) {
            EXPECT_EQ(points[qsizetype(n)].x(), double(samples[n].timeMs()));
            EXPECT_EQ(points[qsizetype(n)].y(), trends::SeriesValue(samples[n], s));
        }
    }
    // The cells of the table and the trend agree: V1 of the last column.
    const int last = int(samples.size()) - 1;
    EXPECT_EQ(autoPage->model()->cellText(last, 3),
              QString::number(trend->seriesPoints(0).last().y()));
    // Following: the newest sample lies in the visible range, the range began at the first.
    EXPECT_TRUE(trend->following());
    EXPECT_EQ(trend->rangeFrom(), samples.front().timeMs());
    EXPECT_GE(trend->rangeTo(), samples.back().timeMs());
    // Arrival times a second apart, give or take the line's pace.
    const qint64 gap = samples[1].timeMs() - samples[0].timeMs();
    EXPECT_GT(gap, 500);
    EXPECT_LT(gap, 2500);
}

}  // namespace
}  // namespace qor::test
