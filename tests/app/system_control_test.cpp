// The page "    系统控制    " in the real window without a module: the writes refused while the
// automatic query of the telemetry page runs, and the start-up and maintenance views that show
// its groups (the features alone: tests/bms/system_control_feature_test.cpp).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "support/frames.h"
#include "widgets/colours.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

// The answer queued for the input prompt that M_ConvertEdition raises; with it the window switches
// into the maintenance view.
const QString kFactoryPassword = QStringLiteral("864209753!qrst");

// Each test starts from a window whose start-up sequence has run, with the port marked open and
// every outgoing frame captured in written instead of being sent.
class SystemControlTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
        // Clearing the recorded prompts here leaves only those the test itself triggers for later
        // checks.
        prompts.asked.clear();  // the start-up boxes of a fresh folder
        window->session().portOpened();
        // From here on each frame the session writes is copied into written, so an empty vector
        // means nothing went out.
        window->session().setWriter(
            [this](std::span<const std::uint8_t> b) { written.emplace_back(b.begin(), b.end()); });
    }
    // Sets the session flag directly instead of going through a login exchange.
    void login() { window->session().state.LoggedIn = true; }
    // Shows and enables the service controls.
    void maintenanceOn() {
        // The answer has to be queued before trigger(), because the action asks for it during that
        // call; without it the view stays off and the assertion stops the test.
        prompts.inputAnswers.push_back(kFactoryPassword);
        window->findChild<QAction*>("M_ConvertEdition")->trigger();
        ASSERT_TRUE(window->MaintenanceView());
        prompts.asked.clear();
    }
    // Finds a child by object name; a missing one is reported with its name as a non-fatal failure
    // and returned as null.
    template <typename T = QWidget>
    T* control(const char* name) const {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    void type(const char* name, const char* text) {
        control<QLineEdit>(name)->setText(QString::fromUtf8(text));
    }
    // The automatic query's box ticked without starting its timer.
    void tickAutoQuery() {
        auto* box = control<QCheckBox>("CB_AutoQuery");
        // With signals blocked, toggled never reaches the window: the box reads as ticked while
        // the query's timer stays stopped and sends nothing.
        box->blockSignals(true);
        box->setChecked(true);
        box->blockSignals(false);
    }
    // Writes the four texts into column 1 of rows 0 to 3; the items there must already exist,
    // because QTableWidget::item() returns null for an empty cell.
    void fillValueColumn(const char* grid, std::array<const char*, 4> texts) {
        for (int r = 0; r < 4; ++r)
            control<QTableWidget>(grid)->item(r, 1)->setText(texts[static_cast<std::size_t>(r)]);
    }

    // Raw bytes of each write, in the order the session made them.
    std::vector<Bytes> written;
};

TEST_F(SystemControlTest, whileTheAutomaticQueryRunsTheWritesAreRefused) {
    // The maintenance view comes first, since B_Setdistime is disabled in the designed state, as
    // the next test shows.
    maintenanceOn();
    login();
    click("Loadvalues");
    // Every write gets its input before the box is ticked, so the refusal below is tied to the
    // ticked box rather than to empty fields.
    type("E_WriteSerialNum", "AB12");
    fillValueColumn("SG_Life", {"80", "95", "123", "4567"});
    fillValueColumn("SG_History", {"1", "2", "3", "4"});
    tickAutoQuery();
    for (const char* button : {"B_Setdistime", "B_WriteSerialNum", "B_SetLife", "B_SetHistory"}) {
        // Cleared before each click so the text checked is the one this button left.
        window->statusLine()->clear();
        click(button);
        EXPECT_TRUE(written.empty()) << button;
        EXPECT_EQ(statusText().trimmed(), "请先关闭自动查询！") << button;
        EXPECT_EQ(statusColour(), widgets::kFailureColour) << button;
    }
    // The reads and the capacity and clock writes have no such check.
    type("Capdis", "150");
    click("GetNowDate");
    for (const char* button : {"B_Checkdistime", "Setcap", "SysDate_Set"}) {
        // Cleared per button so the count covers only that button's frames.
        written.clear();
        click(button);
        EXPECT_EQ(written.size(), 1u) << button;
    }
}

// The designed state, then the maintenance view switched on and off again.
TEST_F(SystemControlTest, viewsShowTheGroupsAndEnableTheSwitches) {
    // Both helpers look controls up by name through control(), so a missing name is reported.
    auto hidden = [&](const char* name) { return control(name)->isHidden(); };
    auto enabled = [&](const char* name) { return control(name)->isEnabled(); };
    // Designed state: the service groups are hidden, the switch buttons are disabled, and the
    // plain read B_Checkdistime is enabled.
    EXPECT_TRUE(hidden("GB_ChgDisCtrl"));
    EXPECT_TRUE(hidden("GB_Chlimitset"));
    EXPECT_TRUE(hidden("Getchlimit"));
    EXPECT_TRUE(hidden("E_WriteSerialNum"));
    EXPECT_TRUE(hidden("B_SetHistory"));
    EXPECT_TRUE(hidden("TeEffectGroupBox5"));
    EXPECT_FALSE(hidden("GB_Disprotime"));
    EXPECT_FALSE(enabled("B_OpenChg"));
    EXPECT_FALSE(enabled("B_Setdistime"));
    EXPECT_TRUE(enabled("B_Checkdistime"));

    // The same steps as maintenanceOn, written inline so the designed state could be checked
    // first.
    prompts.inputAnswers.push_back(kFactoryPassword);
    window->findChild<QAction*>("M_ConvertEdition")->trigger();
    ASSERT_TRUE(window->MaintenanceView());
    for (const char* name : {"GB_ChgDisCtrl", "GB_Chlimitset", "E_WriteSerialNum",
                             "B_WriteSerialNum", "B_SetHistory", "TeEffectGroupBox5"})
        EXPECT_FALSE(hidden(name)) << name;
    // In the maintenance view TeEffectGroupBox3 stays hidden while TeEffectGroupBox5 is shown.
    EXPECT_TRUE(hidden("TeEffectGroupBox3"));
    for (const char* name : {"B_OpenChg", "B_CloseDis", "B_Setdistime", "Closechlimit"})
        EXPECT_TRUE(enabled(name)) << name;

    // A second trigger with the same answer switches the view off again, but only partly back:
    // E_WriteSerialNum is hidden again, while GB_ChgDisCtrl stays shown and B_OpenChg stays
    // disabled.
    prompts.inputAnswers.push_back(kFactoryPassword);
    window->findChild<QAction*>("M_ConvertEdition")->trigger();
    EXPECT_TRUE(hidden("E_WriteSerialNum"));
    EXPECT_FALSE(hidden("GB_ChgDisCtrl"));
    EXPECT_FALSE(enabled("B_OpenChg"));
    // Getchlimit stays hidden through both switches even though it is left enabled.
    EXPECT_TRUE(hidden("Getchlimit")) << "the views enable it but never show it";
    EXPECT_TRUE(enabled("Getchlimit"));
}

}  // namespace
}  // namespace qor::test
