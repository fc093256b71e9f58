// The page "    系统控制    " end to end: the real window, the real serial component and the
// virtual module, whose state the page's writes change and whose answers the page shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cstring>

#include "module_window_fixture.h"
#include "widgets/log_view.h"

namespace qor::test {
namespace {

class SystemControlE2eTest : public ModuleWindowFixture {
  protected:
    // The fixture's setup must run first, since it builds the window and the module.
    void SetUp() override {
        ModuleWindowFixture::SetUp();
        ModuleWindowFixture::click("TB_COMSwitch");
        ModuleWindowFixture::click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        // The answer is queued before the action is triggered, so the action's input prompt
        // consumes it and switches the window to the maintenance view.
        prompts.inputAnswers.push_back(QStringLiteral("864209753!qrst"));
        window->findChild<QAction*>("M_ConvertEdition")->trigger();
        ASSERT_TRUE(window->MaintenanceView());
        // Clearing the recorded prompts leaves only the boxes raised by each test.
        prompts.asked.clear();  // the start-up boxes of a fresh folder
    }
    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QString cell(const char* grid, int row, int column) {
        return window->findChild<QTableWidget*>(grid)->item(row, column)->text();
    }
    // Clicks and waits until the answer has been handled: the status line names it.
    void press(const char* button, const QString& status) {
        // Clearing the status line first makes the wait below see only the text written for this
        // answer, not an earlier one.
        window->statusLine()->clear();
        auto* b = window->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        // A disabled button would swallow the click, and the wait would then only time out.
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !statusText().trimmed().isEmpty(); }, kAnswerWaitMs))
            << button;
        EXPECT_EQ(statusText().trimmed(), status) << button;
        // The same result line closes the result log.
        const QString last = window->resultLog()->document()->lastBlock().text();
        EXPECT_TRUE(last.endsWith(status)) << button << ": " << last.toStdString();
        // A zero last command code shows the answer was taken as a success.
        EXPECT_EQ(window->session().state.LastCommandCode, 0) << button;
    }
};

TEST_F(SystemControlE2eTest, delaysAreWrittenAndReadBack) {
    // Loadvalues fills the four delay edits, so the write below sends their values.
    QTest::mouseClick(window->findChild<QPushButton*>("Loadvalues"), Qt::LeftButton);
    press("B_Setdistime", "设置过流保护时间成功！");
    EXPECT_EQ(module->stateSnapshot().overCurrentDelays, (bms::OverCurrentDelays{150, 3, 600, 4}));
    for (const char* name : {"Ch1ctime", "Ch2ctime", "Dis1ctime", "Dis2ctime"}) edit(name)->clear();
    press("B_Checkdistime", "查询过流保护时间成功！");
    // Each stored delay reads back times 100: 150 becomes 15000, 3 becomes 300, 600 becomes 60000
    // and 4 becomes 400.
    EXPECT_EQ(edit("Ch1ctime")->text(), "15000");
    EXPECT_EQ(edit("Ch2ctime")->text(), "300");
    EXPECT_EQ(edit("Dis1ctime")->text(), "60000");
    EXPECT_EQ(edit("Dis2ctime")->text(), "400");
}

TEST_F(SystemControlE2eTest, ratedCapacityIsWrittenAndReadBack) {
    edit("Capdis")->setText("150");
    press("Setcap", "设置产品额定容量成功！");
    // The capacity entered, 150, is stored times 1000 as 150000 mAh.
    EXPECT_EQ(module->stateSnapshot().ratedCapacityMah, 150000);
    module->withState([](sim::ModuleState& s) { s.ratedCapacityMah = 199999; });
    press("Getcap", "获取产品额定容量成功！");
    // The read divides by 1000 and truncates: 199999 shows as 199.
    EXPECT_EQ(edit("Capdis")->text(), "199");
}

TEST_F(SystemControlE2eTest, clockIsSetAndReadBack) {
    const char* names[] = {"YearEdit", "MonthEdit", "WeekEdit", "DayEdit",
                           "HourEdit", "MinEdit",   "SecEdit"};
    const char* values[] = {"2015", "3", "1", "9", "14", "5", "30"};
    for (int i = 0; i < 7; ++i) edit(names[i])->setText(values[i]);
    // The values are stored in the order of the names array, so each edit gets its own value.
    press("SysDate_Set", "成功！");
    for (const char* name : names) edit(name)->clear();
    press("Sysdate_Get", "获取系统时间成功！");
    // The module clock ticks on from the value set.
    EXPECT_EQ(edit("YearEdit")->text(), "2015");
    EXPECT_EQ(edit("MonthEdit")->text(), "3");
    EXPECT_EQ(edit("DayEdit")->text(), "9");
    EXPECT_EQ(edit("HourEdit")->text(), "14");
    EXPECT_EQ(edit("MinEdit")->text(), "5");
    // The module clock runs on after the set, so the seconds may have moved past 30 by the read.
    // The test allows up to 40.
    EXPECT_GE(edit("SecEdit")->text().toInt(), 30);
    EXPECT_LE(edit("SecEdit")->text().toInt(), 40);
}

TEST_F(SystemControlE2eTest, serialNumberIsWrittenAndReadBack) {
    edit("E_WriteSerialNum")->setText("AB12");
    press("B_WriteSerialNum", "设置序列号成功！");
    const auto serial = module->stateSnapshot().serialNumber;
    // The serial number is stored padded with zero bytes to six.
    EXPECT_EQ(std::memcmp(serial.data(), "AB12\0\0", 6), 0);
    // Setting "old" first shows that the read overwrote the edit.
    edit("E_ReadSerialNum")->setText("old");
    press("B_ReadSerialNum", "查询序列号成功！");
    EXPECT_EQ(edit("E_ReadSerialNum")->text(), "AB12");
}

TEST_F(SystemControlE2eTest, switchesAndBuzzerFollowTheButtons) {
    press("B_CloseChg", "关闭充电管成功！");
    press("B_CloseDis", "关闭放电管成功！");
    EXPECT_FALSE(module->stateSnapshot().chargeSwitchOn);
    EXPECT_FALSE(module->stateSnapshot().dischargeSwitchOn);
    press("B_OpenDis", "打开放电管成功！");
    EXPECT_TRUE(module->stateSnapshot().dischargeSwitchOn);
    press("B_OpenSpeaker", "开启蜂鸣器成功！");
    EXPECT_TRUE(module->stateSnapshot().buzzerOn);
    // Opening the switches and the buzzer raises no message box.
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Message).isEmpty());
    press("B_CloseSpeaker", "关闭蜂鸣器成功！");
    EXPECT_FALSE(module->stateSnapshot().buzzerOn);
    // Closing the buzzer raises exactly one box.
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Message), QStringList{"成功关闭蜂鸣器!"});
    press("Openchlimit", "开启充电限流回路成功！");
    EXPECT_TRUE(module->stateSnapshot().currentLimitOn);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Message).last(), "限流回路开启!");
}

TEST_F(SystemControlE2eTest, versionInTheLongAndTheShortForm) {
    module->withState([](sim::ModuleState& s) {
        s.version.main = 3;
        s.version.buildYear = 2014;
        s.version.buildMonth = 12;
        s.version.buildDay = 5;
    });
    press("B_GetVer", "查询版本成功！");
    EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "3");
    // The build date is shown with a zero-padded day.
    EXPECT_EQ(cell("SG_SoftVersion", 1, 3), "2014.12.05");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 0), "QOR-BMS-HW-V2.1");
    EXPECT_FALSE(cell("SG_SoftVersion", 3, 1).isEmpty());

    module->withState([](sim::ModuleState& s) {
        s.versionLong = false;
        s.version.main = 4;
    });
    press("B_GetVer", "查询版本成功！");
    EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "4");
    // In the short form the hardware row is emptied, not left with the long form's values.
    EXPECT_EQ(cell("SG_SoftVersion", 3, 0), "");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 1), "");
}

TEST_F(SystemControlE2eTest, runHistoryIsWrittenAndReadBack) {
    auto* grid = window->findChild<QTableWidget*>("SG_History");
    const char* values[] = {"6000", "30", "43", "255"};
    for (int r = 0; r < 4; ++r) grid->item(r, 1)->setText(values[r]);
    press("B_SetHistory", "成功！");
    EXPECT_EQ(module->stateSnapshot().runHistory, (bms::RunHistory{6000, 30, 43, 255}));
    for (int r = 0; r < 4; ++r) grid->item(r, 1)->setText("");
    press("B_GetHistory", "查询历史退出记录成功！");
    EXPECT_EQ(cell("SG_History", 0, 1), "6000");
    EXPECT_EQ(cell("SG_History", 3, 1), "255");
    // The value 255 in the fourth row brings a flag text into column 2.
    EXPECT_EQ(cell("SG_History", 3, 2), "异常");
}

}  // namespace
}  // namespace qor::test
