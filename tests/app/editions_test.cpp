// The edition menu and the maintenance view in the real window, with scripted prompts.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

#include "common/data_paths.h"
#include "common/password.h"
#include "editions/editions_feature.h"
#include "support/test_files.h"
#include "widgets/colours.h"
#include "widgets/page_scroller.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

// The password the maintenance item accepts while no other one is stored in the settings; the last
// test here shows that a stored password replaces it.
const QString kFactoryPassword = QStringLiteral("864209753!qrst");

// Each test gets a freshly started real window, and the helpers read what an edition switch left
// behind: the file on disk, the visible tabs and the shown label.
class EditionsTest : public WindowFixture {
  protected:
    // The base SetUp runs first, and start() then creates the window that every helper below
    // reaches through `window`.
    void SetUp() override {
        WindowFixture::SetUp();
        start();
    }
    // Runs the named QAction's handlers directly, with no menu opened, so each call counts as one
    // user choice.
    void trigger(const char* item) { window->findChild<QAction*>(item)->trigger(); }
    // Read anew on each call, so a test always sees what the last item wrote; the first byte
    // carries the edition number, as the first test checks.
    QByteArray versionFile() const { return ReadBytes(recordDir + "/Version.dat"); }
    // Asks the tab bar rather than the page widget, because a hidden tab is what the maintenance
    // view toggles; PageIndex maps the named page to its tab index.
    bool pageShown(const char* name) const {
        QTabWidget* pages = window->pageControl();
        return pages->isTabVisible(widgets::PageIndex(pages, window->page(name)));
    }
    QString version1() const { return window->findChild<QLabel*>("Version1")->text(); }
};

// Each edition item must set the window's edition, store it in Version.dat and show its name in
// the Version1 label.
TEST_F(EditionsTest, theEditionItemsWriteVersionDatAndShowTheEdition) {
    // CustomItem2 gives edition 1 and CustomItem3 gives edition 0; the third row switches back to
    // 1, so a write over an existing Version.dat is covered too.
    const struct {
        const char* item;
        qint32 edition;
        const char* name;
    } cases[] = {{"CustomItem2", 1, "标准3U"},
                 {"CustomItem3", 0, "分立式BMS"},
                 {"CustomItem2", 1, "标准3U"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        trigger(c.item);
        EXPECT_EQ(window->Edition(), c.edition);
        // Asserted first, so the following at(0) never reads an empty array.
        ASSERT_FALSE(versionFile().isEmpty());
        // The edition is stored as one raw byte, so edition 1 appears as byte 0x01.
        EXPECT_EQ(versionFile().at(0), static_cast<char>(c.edition));
        EXPECT_EQ(version1(), QString::fromUtf8(c.name));
    }
}

TEST_F(EditionsTest, editionHooksRunWithTheNewEdition) {
    std::vector<qint32> seen;
    window->addEditionHook([&](qint32 edition) { seen.push_back(edition); });
    trigger("CustomItem3");
    trigger("CustomItem2");
    // One call per item, in trigger order, and each call receives the edition that was just set.
    EXPECT_EQ(seen, (std::vector<qint32>{0, 1}));
}

// While the automatic query runs, every item of this feature only says so.
TEST_F(EditionsTest, nothingChangesWhileTheAutomaticQueryRuns) {
    // Starts from a known edition 1, so a switch to 0 by CustomItem3 would show up in the file.
    trigger("CustomItem2");
    const QByteArray before = versionFile();
    {
        // Ticked without a login: the box alone is what the items look at.
        auto* box = window->findChild<QCheckBox*>("CB_AutoQuery");
        // Blocks toggled, so the box's own handler, which refuses a tick before login, cannot
        // clear it again.
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
    // One answer is queued; if the maintenance item had prompted, the queue would be empty
    // afterwards, which the last check catches.
    prompts.inputAnswers.push_back(kFactoryPassword);
    for (const char* item : {"CustomItem3", "M_ConvertEdition"}) {
        SCOPED_TRACE(item);
        trigger(item);
        // Status texts carry leading blanks, hence the trim before the comparison.
        EXPECT_EQ(statusText().trimmed(), QString::fromUtf8(editions::kPollingRunsText));
        EXPECT_EQ(statusColour(), widgets::kFailureColour);
    }
    EXPECT_EQ(window->Edition(), 1);
    EXPECT_EQ(versionFile(), before);
    EXPECT_FALSE(window->MaintenanceView());
    EXPECT_EQ(prompts.inputAnswers.size(), 1u) << "no password was asked for";
}

TEST_F(EditionsTest, onlyTheExactPasswordTogglesTheMaintenanceView) {
    // The wrong answers are a trailing blank, an empty answer and a change of case, so the match
    // must be exact and case-sensitive.
    for (const QString& wrong :
         {kFactoryPassword + u' ', QString(), QStringLiteral("864209753!QRST")})
        prompts.inputAnswers.push_back(wrong);
    // Each trigger consumes one queued answer.
    for (int i = 0; i < 3; ++i) trigger("M_ConvertEdition");
    EXPECT_FALSE(window->MaintenanceView());
    EXPECT_FALSE(pageShown("TS_Adjust"));

    prompts.inputAnswers.push_back(kFactoryPassword);
    trigger("M_ConvertEdition");
    EXPECT_TRUE(window->MaintenanceView());
    for (const char* page : {"TS_Adjust", "TS_TBMS", "TS_AutoQuery", "TS_Monitor", "TS_Info",
                             "TS_TADC", "TS_TSBS", "TS_Trend"})
        EXPECT_TRUE(pageShown(page)) << page;
    // isVisibleTo measures against the window, so the result does not depend on the window being
    // shown on screen.
    EXPECT_FALSE(window->findChild<QComboBox*>("CB_ModuleAddr")->isVisibleTo(window.get()));

    // A second entry switches it off again; the automatic-query page is hidden now, although
    // it was shown at start.
    prompts.inputAnswers.push_back(kFactoryPassword);
    trigger("M_ConvertEdition");
    EXPECT_FALSE(window->MaintenanceView());
    for (const char* page : {"TS_AutoQuery", "TS_TADC", "TS_Monitor", "TS_Info", "TS_Adjust"})
        EXPECT_FALSE(pageShown(page)) << page;
    EXPECT_TRUE(pageShown("TS_TBMS"));
    EXPECT_TRUE(pageShown("TS_Trend")) << "the trend page is shown in both views";
}

TEST_F(EditionsTest, aPasswordSetInTheSettingsReplacesTheFactoryOne) {
    QString error;
    // Stores another password in the settings file that the maintenance prompt reads; `error`
    // receives the reason if the write fails.
    ASSERT_TRUE(common::MaintenancePassword::set(common::ParaSetingIniPath(),
                                                 QStringLiteral("other"), &error));
    prompts.inputAnswers.push_back(kFactoryPassword);
    trigger("M_ConvertEdition");
    EXPECT_FALSE(window->MaintenanceView());
    prompts.inputAnswers.push_back(QStringLiteral("other"));
    trigger("M_ConvertEdition");
    EXPECT_TRUE(window->MaintenanceView());
}

}  // namespace
}  // namespace qor::test
