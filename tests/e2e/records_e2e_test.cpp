// The on-device records end to end: the real window and serial component against the
// virtual module, which streams its logs in frames of five with a pause between frames.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/read_progress_bar.h"
#include "module_window_fixture.h"
#include "records/read_progress.h"
#include "records/record_model.h"

namespace qor::test {
namespace {

using Kind = ScriptedPrompts::Kind;

// Each test here builds on the fixture's window and virtual module. logIn must run before any page
// button is pressed.
class RecordsE2eTest : public ModuleWindowFixture {
  protected:
    // A stream of n frames takes n x (line time + 200 ms pause + 100 ms burst end).
    static constexpr int kStreamWaitMs = 8000;

    // TB_COMSwitch opens the port and TB_LOG logs in, so the click order matters. Clearing the
    // recorded prompts afterwards means boxShown sees only the boxes raised by the test itself.
    void logIn() {
        click("TB_COMSwitch");
        click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        prompts.asked.clear();
    }
    // Returns null if the grid's model is not a RecordGridModel. The test would then fail on the
    // first call through it.
    records::RecordGridModel* model(const char* grid) {
        return qobject_cast<records::RecordGridModel*>(
            window->findChild<QTableView*>(grid)->model());
    }
    QPushButton* pageButton(const char* name) { return window->findChild<QPushButton*>(name); }
    void press(const char* name) { QTest::mouseClick(pageButton(name), Qt::LeftButton); }
    // Matches only message-kind prompts, by exact text.
    bool boxShown(const QString& text) { return prompts.texts(Kind::Message).contains(text); }
};

TEST_F(RecordsE2eTest, theWholeHistoryArrivesIsSavedAndErased) {
    module->withState([](sim::ModuleState& s) { s.historyCount = 12; });
    logIn();
    press("GetHisAlarm");
    // The grid holds 13 rows, one header row plus 12 records. The test waits only the answer time
    // for this, while the transfer still runs, so the row count is set before the records stream
    // in.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model("SG_HisAlarm")->gridRowCount() == 13; }, kAnswerWaitMs));
    EXPECT_FALSE(pageButton("SaveHisAlarm")->isEnabled()) << "the transfer is under way";
    // 12 records are three frames of five, so the stream needs the longer wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxShown("历史告警记录查询成功!"); }, kStreamWaitMs));
    EXPECT_TRUE(pageButton("SaveHisAlarm")->isEnabled());
    records::RecordGridModel* grid = model("SG_HisAlarm");
    // Row 0 is the header, so record numbers match row indices.
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(grid->cellText(row, 0), QString::number(row));
        EXPECT_FALSE(grid->cellText(row, 1).isEmpty()) << row;
        EXPECT_FALSE(grid->cellText(row, 13).isEmpty()) << row;
    }
    // The module's record 5 ends with the module switched off.
    EXPECT_EQ(grid->cellText(5, 7), "关机");

    // The scripted file answer is queued before the press, so the save dialog takes this path.
    const QString path = dataDir + "/Alarm_Data/all.csv";
    prompts.fileAnswers = {path};
    press("SaveHisAlarm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 13 CRLF line ends: one header line plus the 12 records.
    EXPECT_EQ(file.readAll().count("\r\n"), 13);

    press("ClearHisAlarm");
    // The grid drops back to its header row at once, before the module confirms the erase.
    EXPECT_EQ(grid->gridRowCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Both the module's count and the status text must agree before the erase counts as
            // done.
            return module->stateSnapshot().historyCount == 0 &&
                   statusText().contains("成功擦除flash所有历史告警记录");
        },
        kAnswerWaitMs));
}

// The status bar tells how far a read has come while it runs, and goes when it ends.
TEST_F(RecordsE2eTest, aReadShowsItsProgressInTheStatusBarUntilItEnds) {
    module->withState([](sim::ModuleState& s) { s.historyCount = 12; });
    logIn();
    // Opening the port and logging in leave the bar hidden.
    QProgressBar* bar = window->readProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden()) << "no read yet";
    press("GetHisAlarm");
    EXPECT_FALSE(bar->isHidden()) << "from the request on";
    EXPECT_EQ(bar->text(), "正在读取记录…");
    // The first frame carries records 1 to 5 of 12, so the bar first reads 5 / 12 with maximum 12
    // and value 5.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->text().startsWith("5 / 12 条记录"); }, kAnswerWaitMs))
        << bar->text().toStdString();
    EXPECT_EQ(bar->maximum(), 12);
    EXPECT_EQ(bar->value(), 5);
    const int width = bar->width();
    // The second frame of five brings the count to 10. The text then also carries a further part
    // after the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->text().startsWith("10 / 12 条记录，每秒 "); },
                                kStreamWaitMs))
        << bar->text().toStdString();
    EXPECT_EQ(bar->width(), width) << "the bar keeps its size while records arrive";
    // The bar hides only once the success box for the whole read is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxShown("历史告警记录查询成功!"); }, kStreamWaitMs));
    EXPECT_TRUE(bar->isHidden()) << "the read ended";
}

// A module that does not answer: after five silent seconds the bar says the module is
// awaited; closing the port ends it.
TEST_F(RecordsE2eTest, anUnansweredReadSaysItWaitsAndEndsWithThePort) {
    module->withState([](sim::ModuleState& s) { s.autoRecordCount = 15; });
    logIn();
    QProgressBar* bar = window->readProgress();
    // The fault is injected after login, so only the record request goes unanswered.
    module->injectFault(sim::Fault::Silence);
    press("GetAutoTSBSData");
    EXPECT_EQ(bar->text(), "正在读取记录…");
    // The waiting text can only appear after kReadSilenceMs of silence, so the answer wait is
    // added on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->text() == "正在等待模块发送记录…"; },
                                records::kReadSilenceMs + kAnswerWaitMs))
        << bar->text().toStdString();
    EXPECT_FALSE(bar->isHidden());
    // The port was opened in logIn, so this click closes it. Closing the port alone ends the read
    // and hides the bar.
    click("TB_COMSwitch");
    EXPECT_FALSE(window->session().state.PortOpen);
    EXPECT_TRUE(bar->isHidden()) << "no more records come";
}

TEST_F(RecordsE2eTest, theMostRecentRecordsInTheShortForm) {
    // A module whose log is larger than asked for: only the newest come.
    module.reset();
    sim::SimOptions options;
    options.baud = 115200;
    options.historyLong = false;
    module = std::make_unique<sim::VirtualModule>(options);
    ASSERT_TRUE(module->start());
    module->withState([](sim::ModuleState& s) { s.historyCount = 40; });
    window->comm().setCommName(QString::fromStdString(module->devicePath()));
    logIn();
    press("GetanyHisAlarm");
    auto* dialog = window->findChild<QDialog*>("TGetHisSet");
    // Asking for 7 of the 40 records gives 8 rows, the header plus 7.
    dialog->findChild<QLineEdit*>("GetHisSetNum")->setText("7");
    QTest::mouseClick(dialog->findChild<QPushButton*>("GetHis1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxShown("历史告警记录查询成功!"); }, kStreamWaitMs));
    EXPECT_EQ(model("SG_HisAlarm")->gridRowCount(), 8);
    // Zero shows the window recognised the short form from the module's answers.
    EXPECT_EQ(window->session().state.HistoryLongForm, 0u);
    EXPECT_FALSE(model("SG_HisAlarm")->cellText(7, 1).isEmpty());
}

TEST_F(RecordsE2eTest, autoSavedRecordsArriveAndAreErased) {
    module->withState([](sim::ModuleState& s) { s.autoRecordCount = 8; });
    logIn();
    press("GetAutoTSBSData");
    // 8 records plus the header row give 9 rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model("SG_AutoTSBSData")->gridRowCount() == 9; },
                                kAnswerWaitMs));
    // The wait allows for the button being disabled only after the rows are laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pageButton("GetAutoTSBSData")->isEnabled(); },
                                kAnswerWaitMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return boxShown("自动保存TSBS记录查询成功!"); }, kStreamWaitMs));
    EXPECT_TRUE(pageButton("GetAutoTSBSData")->isEnabled());
    // The last row, 8, holds record number 8.
    EXPECT_EQ(model("SG_AutoTSBSData")->cellText(8, 0), "8");
    press("ClearAutoTSBSData");
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->stateSnapshot().autoRecordCount == 0; },
                                kAnswerWaitMs));
    EXPECT_EQ(model("SG_AutoTSBSData")->gridRowCount(), 1);
}

}  // namespace
}  // namespace qor::test
