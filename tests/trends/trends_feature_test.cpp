// The trends feature on a test host with an empty live sample store: opening a recorded
// session with broken lines through the file dialog, and the PNG, SVG and CSV exports written
// through the save dialog.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "support/test_files.h"
#include "support/test_host.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/telemetry_record_store.h"
#include "trends/trend_page.h"
#include "trends/trend_replay.h"
#include "trends/trends_feature.h"

namespace qor::test {
namespace {

// All cells are 3300 + n, the current is 1000n and SOC is n; other fields keep their defaults.
telemetry::ModuleTelemetry Record(int n) {
    telemetry::ModuleTelemetry t;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3300 + n);
    t.I = 1000 * n;
    t.SOC = static_cast<std::uint16_t>(n);
    return t;
}

class TrendsFeatureTest : public testing::Test {
  protected:
    void SetUp() override {
        // The live store is handed to the host before the feature is installed and started.
        host.provide(liveSamples);
        host.install(&trends::MakeTrendsFeature);
        host.startUp();
        host.controlRoot()->resize(1400, 900);
        host.controlRoot()->show();
        // Waits until the window is shown, so clicks land and the chart has its real size.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.controlRoot()));
        page = host.control<trends::TrendPage>("TS_Trend");
        ASSERT_NE(page, nullptr);
        host.showPage(page);
    }
    void click(const char* name) {
        QPushButton* b = page->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Declared before host, so it is destroyed after host and whatever host owns.
    telemetry::AutoQueryModel liveSamples;  // outlives the page that draws it
    TestHost host;
    // A reference into host; it is bound after host is built, because it is declared later.
    ScriptedPrompts& prompts = host.scriptedPrompts();
    trends::TrendPage* page = nullptr;
};

TEST_F(TrendsFeatureTest, openingAFileWithBrokenLinesShowsTheRestAndSaysHowManyWereSkipped) {
    const QString path = FreshQDir("replay") + "/NoModule.csv";
    QByteArray bytes = telemetry::TelemetryCsvHeader();
    // Ten good lines timed 10-00-10 to 10-00-19.
    for (int n = 0; n < 10; ++n) {
        const std::string time = "2024-05-06 10-00-" + std::to_string(10 + n);
        bytes += telemetry::TelemetryCsvLine(time, Record(n));
        // One short line after record 3 and one unreadable line after record 6: two lines skipped,
        // ten samples kept.
        if (n == 3) bytes += "2024-05-06 10-00-13,1,2,3\r\n";
        if (n == 6) bytes += "garbage\r\n";
    }
    WriteBytes(path, bytes);
    // The queued path answers the next open-file dialog.
    prompts.fileAnswers.push_back(path);
    click("B_TrendOpen");

    ASSERT_EQ(prompts.texts(ScriptedPrompts::Kind::OpenFile).size(), 1);
    EXPECT_TRUE(prompts.fileOffers.back().startsWith(host.dataDir() + "/DataAccess|"));
    EXPECT_TRUE(page->replaying());
    EXPECT_EQ(page->samples().size(), 10u);
    EXPECT_TRUE(page->statusText().contains("10")) << page->statusText().toStdString();
    EXPECT_TRUE(page->statusText().contains("跳过 2 行")) << page->statusText().toStdString();
    EXPECT_TRUE(host.statusText().contains(page->statusText()))
        << "the host's status line says it too";
    page->flushRedraw();
    const QList<QPointF> current = page->seriesPoints(trends::kCurrentSeries);
    ASSERT_EQ(current.size(), 10);
    // The last point is Record(9)'s current, 1000 × 9.
    EXPECT_EQ(current.last().y(), 9000);
    // After opening, the range spans the whole session.
    EXPECT_EQ(page->rangeFrom(), page->samples().front().timeMs());
    EXPECT_EQ(page->rangeTo(), page->samples().back().timeMs());

    // A file that is no record leaves the session shown.
    const QString other = FreshQDir("other") + "/notes.csv";
    WriteBytes(other, "a,b\r\n1,2\r\n");
    prompts.fileAnswers.push_back(other);
    click("B_TrendOpen");
    EXPECT_EQ(page->samples().size(), 10u);
    EXPECT_TRUE(page->statusText().contains("notes.csv"));

    // Cancelled: nothing changes.
    click("B_TrendOpen");
    EXPECT_EQ(page->samples().size(), 10u);

    // Back to the live store, which is empty.
    click("B_TrendLive");
    EXPECT_FALSE(page->replaying());
    EXPECT_TRUE(page->samples().empty());
}

TEST_F(TrendsFeatureTest, exportsWriteTheChartAtItsSizeAndTheVisibleSamples) {
    const QString dir = FreshQDir("export");
    QByteArray bytes = telemetry::TelemetryCsvHeader();
    for (int n = 0; n < 100; ++n) {
        // The minute is 10 + n / 60 and the second is zero-padded: n = 75 gives "10-11-15".
        const std::string time = "2024-05-06 10-" + std::to_string(10 + n / 60) + "-" +
                                 (n % 60 < 10 ? "0" : "") + std::to_string(n % 60);
        bytes += telemetry::TelemetryCsvLine(time, Record(n));
    }
    WriteBytes(dir + "/NoModule.csv", bytes);
    ASSERT_TRUE(page->openRecordFile(dir + "/NoModule.csv"));
    // Samples 20..49 visible.
    page->setRange(page->samples()[20].timeMs(), page->samples()[49].timeMs());

    // Three answers, taken in order by the three save dialogs.
    prompts.fileAnswers = {dir + "/chart.png", dir + "/chart.svg", dir + "/range.csv"};
    click("B_TrendPng");
    click("B_TrendSvg");
    click("B_TrendCsv");
    ASSERT_EQ(prompts.texts(ScriptedPrompts::Kind::SaveFile).size(), 3);

    const QImage png(dir + "/chart.png");
    ASSERT_FALSE(png.isNull());
    // The PNG's pixel size is the widget size times its device pixel ratio.
    EXPECT_EQ(png.size(), page->chartArea()->size() * page->chartArea()->devicePixelRatio());
    EXPECT_GT(page->chartArea()->width(), 1000);

    const QByteArray svg = ReadBytes(dir + "/chart.svg");
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains(QString("width=\"%1").arg(page->chartArea()->width()).toLatin1()));
    EXPECT_TRUE(svg.contains("<path") || svg.contains("<polyline"));

    const trends::ReplaySession range = trends::ReadNoModuleCsv(dir + "/range.csv");
    EXPECT_EQ(range.skipped, 0);
    ASSERT_EQ(range.samples.size(), 30u);
    EXPECT_TRUE(range.samples.front() == page->samples()[20]);
    EXPECT_TRUE(range.samples.back() == page->samples()[49]);
    EXPECT_TRUE(host.statusText().contains("range.csv"));

    // A path that cannot be written is reported, not hidden.
    QDir().mkpath(dir + "/taken.csv");
    prompts.fileAnswers = {dir + "/taken.csv"};
    click("B_TrendCsv");
    EXPECT_TRUE(page->statusText().contains("taken.csv"));
    EXPECT_FALSE(host.statusSuccess());
}

}  // namespace
}  // namespace qor::test
