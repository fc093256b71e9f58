// Telemetry end to end: the real window, the real serial component on a pseudo-terminal and
// the virtual module at 115200 baud. Queries are refused before login, a single query fills
// the page and records one CSV line and one database row, the automatic query records one
// column, line and row per answer (started and stopped alike by every input method), and an
// answer from another bus address records nothing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <memory>
#include <string>

#include "common/text_codec.h"
#include "module_window_fixture.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"
#include "support/records.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_service.h"
#include "widgets/log_view.h"

namespace qor::test {
namespace {

telemetry::ModuleTelemetry KnownRecord() {
    telemetry::ModuleTelemetry t;
    t.PACK = 52000;
    t.BATT = 51900;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3200 + i);
    t.V[15] = 0xFFFF;
    t.I = -1500;
    t.T = {-10, 21, 22, 23, 24, 25, 26, 27};
    t.Alarm = 0x80000000u;
    t.BattState = 2;
    t.SOC = 77;
    t.SOCHealth = 98;
    t.DiscTimes = 4294967295u;
    t.TotalDiscSOC = 1234;
    return t;
}

class TelemetryE2eTest : public ModuleWindowFixture {
  protected:
    void SetUp() override {
        ModuleWindowFixture::SetUp();
        page = qobject_cast<telemetry::TelemetryPage*>(window->page("TS_TSBS"));
        autoPage = qobject_cast<telemetry::AutoQueryPage*>(window->page("TS_AutoQuery"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(autoPage, nullptr);
        click("TB_COMSwitch");
        ASSERT_TRUE(window->session().state.PortOpen);
    }
    void TearDown() override {
        ModuleWindowFixture::TearDown();
        QSqlDatabase::removeDatabase("e2e-reader");
    }

    void logIn() {
        QTest::mouseClick(button("TB_LOG"), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->session().state.LoggedIn; }, kAnswerWaitMs));
    }

    // The records so far written (they are written on the records' writer thread).
    void flushRecords() const {
        if (auto* service =
                static_cast<widgets::Host&>(*window).find<telemetry::TelemetryService>())
            service->flushRecords();
    }
    // Data lines of NoModule.csv (the header excluded); -1 when the file does not exist.
    int csvDataLines() const {
        flushRecords();
        const int lines = test::CsvLineCount(dataDir + "/DataAccess/NoModule.csv");
        return lines < 0 ? -1 : lines - 1;
    }
    QStringList csvLines() const {
        flushRecords();
        QFile file(dataDir + "/DataAccess/NoModule.csv");
        if (!file.open(QIODevice::ReadOnly)) return {};
        return common::FromGbk(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
    int dbRows() const {
        flushRecords();
        QSqlDatabase db = QSqlDatabase::contains("e2e-reader")
                              ? QSqlDatabase::database("e2e-reader")
                              : QSqlDatabase::addDatabase("QSQLITE", "e2e-reader");
        db.setDatabaseName(dataDir + "/DataAccess/Data.db");
        if (!db.open()) return -1;
        QSqlQuery q(db);
        if (!q.exec("SELECT COUNT(*) FROM NoModule") || !q.next()) return -1;
        return q.value(0).toInt();
    }
    QVariantList lastDbRow() const {
        QSqlQuery q(QSqlDatabase::database("e2e-reader"));
        QVariantList row;
        if (!q.exec("SELECT * FROM NoModule ORDER BY rowid DESC LIMIT 1") || !q.next()) return row;
        for (int i = 0; i < 38; ++i) row << q.value(i);
        return row;
    }
    int answered() const { return static_cast<int>(module->counters().requestsAnswered); }

    telemetry::TelemetryPage* page = nullptr;
    telemetry::AutoQueryPage* autoPage = nullptr;
};

TEST_F(TelemetryE2eTest, queryBeforeLoginIsRefusedAndNothingIsSent) {
    const int before = answered();
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    EXPECT_EQ(statusText(), "    尚未注册，请先注册后通讯...");
    EXPECT_EQ(statusColour(), QColor(255, 106, 106));
    QTest::qWait(300);
    EXPECT_EQ(answered(), before);
    EXPECT_EQ(page->cellText(1, 0), "");
    EXPECT_EQ(csvDataLines(), -1);

    // The automatic query is refused the same way and its box is unticked.
    QTest::mouseClick(page->autoQueryBox(), Qt::LeftButton);
    EXPECT_FALSE(page->autoQueryBox()->isChecked());
    EXPECT_EQ(statusText(), "    尚未注册，请先注册后通讯...");
}

TEST_F(TelemetryE2eTest, singleQueryFillsThePageAndRecordsOneLineAndOneRow) {
    logIn();
    module->setFixedTelemetry(KnownRecord());
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cellText(1, 18) == "-1500"; }, kAnswerWaitMs));

    EXPECT_EQ(statusText(), "    查询SBS数据成功！");
    EXPECT_EQ(page->cellText(1, 0), "52000");
    EXPECT_EQ(page->cellText(1, 17), "65535");
    EXPECT_EQ(page->cellText(4, 0), "-10");
    EXPECT_EQ(page->cellText(4, 9), "2147483648");
    EXPECT_EQ(page->cellText(4, 16), "4294967295");
    EXPECT_FALSE(page->cellText(4, 18).isEmpty());

    // The answer that creates NoModule.csv is recorded after the header.
    const QStringList lines = csvLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("RecordTime,PACK,BATT,V1,"));
    EXPECT_EQ(lines[1], page->cellText(4, 18) +
                            ",52000,51900,3200,3201,3202,3203,3204,3205,3206,3207,3208,3209,3210,"
                            "3211,3212,3213,3214,65535,-1500,-10,21,22,23,24,25,26,27,0,2147483648,"
                            "0,0,0,2,77,98,4294967295,1234,");

    ASSERT_EQ(dbRows(), 1);
    const QVariantList row = lastDbRow();
    ASSERT_EQ(row.size(), 38);
    EXPECT_FALSE(row[0].toString().isEmpty());  // RecordTime, set by the database
    EXPECT_EQ(row[1].toLongLong(), 52000);
    EXPECT_EQ(row[19].toLongLong(), -1500);
    EXPECT_EQ(row[20].toLongLong(), -10);
    EXPECT_EQ(row[29].toLongLong(), 2147483648LL);
    EXPECT_EQ(row[36].toLongLong(), 4294967295LL);
    // Nothing was added to the automatic-query table by a single query.
    EXPECT_EQ(autoPage->model()->sampleCounter(), 0u);
}

TEST_F(TelemetryE2eTest, automaticQueryRecordsEveryAnswerAndStoppingReleasesTheControls) {
    logIn();
    page->intervalBox()->setEditText("1");
    QTest::mouseClick(page->autoQueryBox(), Qt::LeftButton);
    ASSERT_TRUE(page->autoQueryBox()->isChecked());
    EXPECT_FALSE(page->queryButton()->isEnabled());
    EXPECT_FALSE(button("TB_COMSwitch")->isEnabled());
    EXPECT_FALSE(button("TB_LOG")->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return autoPage->model()->sampleCounter() >= 3; }, 6000));
    QTest::mouseClick(page->autoQueryBox(), Qt::LeftButton);
    ASSERT_FALSE(page->autoQueryBox()->isChecked());
    // An answer already on the line may still arrive; then everything stays put.
    QTest::qWait(400);

    const int samples = static_cast<int>(autoPage->model()->sampleCounter());
    EXPECT_GE(samples, 3);
    EXPECT_EQ(csvDataLines(), samples);
    EXPECT_EQ(dbRows(), samples);
    EXPECT_EQ(autoPage->model()->cellText(samples - 1, 0), QString::number(samples));
    EXPECT_TRUE(page->queryButton()->isEnabled());
    EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());
    EXPECT_TRUE(button("TB_LOG")->isEnabled());

    QTest::qWait(1500);
    EXPECT_EQ(static_cast<int>(autoPage->model()->sampleCounter()), samples);
}

// The box toggled or pressed through the accessibility interface, or with the Space key,
// starts and stops the query exactly as a click does: samples arrive while it is ticked, the
// lock holds, and once unticked no further sample is taken.
TEST_F(TelemetryE2eTest, automaticQueryRunsTheSameForEveryInputMethod) {
    logIn();
    page->intervalBox()->setEditText("1");
    QCheckBox* box = page->autoQueryBox();
    const auto act = [box](const char* method) {
        const QString action = QString::fromLatin1(method);
        if (action == "click") {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (action == "space") {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            ASSERT_NE(iface, nullptr);
            ASSERT_NE(iface->actionInterface(), nullptr);
            iface->actionInterface()->doAction(action == "toggle"
                                                   ? QAccessibleActionInterface::toggleAction()
                                                   : QAccessibleActionInterface::pressAction());
        }
        // The press action clicks after a short delay.
        ASSERT_TRUE(QTest::qWaitFor([box] { return !box->isDown(); }, 2000));
    };
    for (const char* method : {"click", "toggle", "press", "space"}) {
        SCOPED_TRACE(method);
        const int before = static_cast<int>(autoPage->model()->sampleCounter());
        act(method);
        ASSERT_TRUE(box->isChecked());
        EXPECT_FALSE(page->queryButton()->isEnabled());
        EXPECT_FALSE(button("TB_LOG")->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return static_cast<int>(autoPage->model()->sampleCounter()) >= before + 2; },
            6000));

        act(method);
        ASSERT_FALSE(box->isChecked());
        EXPECT_TRUE(page->queryButton()->isEnabled());
        EXPECT_TRUE(button("TB_LOG")->isEnabled());
        // An answer already on the line may still arrive; after it nothing more is taken.
        QTest::qWait(400);
        const int samples = static_cast<int>(autoPage->model()->sampleCounter());
        QTest::qWait(1500);
        EXPECT_EQ(static_cast<int>(autoPage->model()->sampleCounter()), samples);
        EXPECT_EQ(csvDataLines(), samples);
    }
}

TEST_F(TelemetryE2eTest, answerFromAnotherAddressRecordsNothingButIsReported) {
    logIn();
    // With nothing outstanding (the login answer was dispatched), a telemetry frame from
    // address 5 passes the checks and is reported, but only address 0 reaches the page and
    // the stores.
    const auto payload = telemetry::EncodeModuleTelemetry(KnownRecord());
    module->sendFrame(5, telemetry::kTelemetryResponse,
                      std::vector<std::uint8_t>(payload.begin(), payload.end()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return statusText() == "    查询SBS数据成功！"; }, kAnswerWaitMs));
    QTest::qWait(200);
    EXPECT_EQ(page->cellText(1, 0), "");
    EXPECT_EQ(csvDataLines(), -1);
    EXPECT_LE(dbRows(), 0);

    // While the query is outstanding, an answer from bus address 1 is an address error.
    module->injectFault(sim::Fault::WrongAddress);
    QTest::mouseClick(page->queryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText() == "    查询SBS数据失败！地址错误"; },
                                kAnswerWaitMs));
    EXPECT_EQ(statusColour(), QColor(255, 106, 106));
    EXPECT_EQ(page->cellText(1, 0), "");
    EXPECT_EQ(csvDataLines(), -1);
}

TEST_F(TelemetryE2eTest, moduleMessageBecomesOnePlainResultLogLine) {
    logIn();
    const int linesBefore = window->resultLog()->lineCount();
    // GBK text with markup that must stay text, ended by a zero byte.
    module->sendModuleMessage(common::ToGbk(u"模块自检<b>完成</b>").toStdString() + '\0');
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->resultLog()->lineCount() == linesBefore + 1; },
                                kAnswerWaitMs));
    const QString last = window->resultLog()->document()->lastBlock().text();
    EXPECT_TRUE(last.startsWith("【")) << last.toStdString();
    EXPECT_TRUE(last.endsWith("】模块自检<b>完成</b>")) << last.toStdString();
    // No result line of its own: the status line still shows the login.
    EXPECT_EQ(statusText(), "    注册成功！");
}

}  // namespace
}  // namespace qor::test
