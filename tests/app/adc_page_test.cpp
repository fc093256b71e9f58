// The ADC feature in the real window: its place in the page table, the periodic reading's
// guard and lock on the controls of the other pages, and the end of the reading when the port
// is lost or the window closes (the feature alone: tests/bms/adc_feature_test.cpp).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "bms/adc_readings.h"
#include "common/csv_writer.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "widgets/colours.h"
#include "widgets/control_names.h"
#include "widgets/page_scroller.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

// A 0x84 answer with these counts.
Bytes AdcAnswer(const bms::AdcCounts& counts) {
    Bytes payload{0};
    const auto encoded = bms::EncodeAdc(counts);
    payload.insert(payload.end(), encoded.begin(), encoded.end());
    return ResponseFrame(0, 0x84, payload);
}

bms::AdcCounts Counts(std::uint16_t first) {
    bms::AdcCounts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<std::uint16_t>(first + 7 * k);
    return counts;
}

class AdcPageTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
        grid = [this](const char* name) { return window->findChild<QTableWidget*>(name); };
        box = window->findChild<QCheckBox*>("CB_AutoReadADC");
        interval = window->findChild<QLineEdit*>("CB_AutoReadADCInterval");
        timer = window->findChild<QTimer*>("Timer2");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(interval, nullptr);
        ASSERT_NE(timer, nullptr);
    }
    void receive(const Bytes& frame) { window->session().ReceiveData(frame.data(), frame.size()); }
    void logIn() { window->session().state.LoggedIn = true; }
    QString logPath() const { return bms::AdcLogPath(dataDir, QDate::currentDate()); }
    QString cell(const char* name, int row, int column) {
        return grid(name)->item(row, column)->text();
    }
    // Every name of the lock that this window has, with its enabled state.
    std::vector<std::pair<std::string_view, bool>> lockStates() {
        std::vector<std::pair<std::string_view, bool>> states;
        for (const widgets::ControlName& control : widgets::kAdcReadLocked) {
            const QString name =
                QString::fromLatin1(control.name.data(), qsizetype(control.name.size()));
            if (auto* widget = window->findChild<QWidget*>(name))
                states.emplace_back(control.name, widget->isEnabled());
        }
        return states;
    }

    std::function<QTableWidget*(const char*)> grid;
    QCheckBox* box = nullptr;
    QLineEdit* interval = nullptr;
    QTimer* timer = nullptr;
};

TEST_F(AdcPageTest, pageHoldsTheGridsAndControlsAndIsHiddenAtStartUp) {
    QWidget* page = window->page("TS_TADC");
    ASSERT_NE(page, nullptr);
    const int index = widgets::PageIndex(window->pageControl(), page);
    EXPECT_EQ(window->pageControl()->tabText(index), "    ADC参数    ");
    EXPECT_FALSE(window->pageControl()->isTabVisible(index));

    const struct {
        const char* name;
        int columns;
        int rows;
    } grids[] = {{"SG_VADC", 10, 4}, {"SG_CADC", 3, 2}, {"SG_TADC", 9, 2}};
    for (const auto& g : grids) {
        ASSERT_NE(grid(g.name), nullptr) << g.name;
        EXPECT_EQ(grid(g.name)->columnCount(), g.columns) << g.name;
        EXPECT_EQ(grid(g.name)->rowCount(), g.rows) << g.name;
        EXPECT_EQ(grid(g.name)->editTriggers(), QAbstractItemView::NoEditTriggers) << g.name;
        EXPECT_TRUE(page->isAncestorOf(grid(g.name))) << g.name;
    }
    EXPECT_EQ(cell("SG_VADC", 0, 1), "端口电压");
    EXPECT_EQ(cell("SG_VADC", 2, 9), "第【16】个电压");
    EXPECT_EQ(cell("SG_CADC", 0, 2), "放电电流");
    EXPECT_EQ(cell("SG_TADC", 1, 0), "采样值");
    EXPECT_EQ(grid("SG_TADC")->item(1, 3)->textAlignment(), Qt::AlignCenter);

    EXPECT_EQ(window->findChild<QPushButton*>("B_ReadADC")->text(), "查询ADC");
    EXPECT_EQ(box->text(), "自动查询");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(interval->text(), "1");
    EXPECT_FALSE(timer->isActive());
}

TEST_F(AdcPageTest, tickingBeforeLoginIsRefusedAndChangesNothing) {
    const auto before = lockStates();
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(statusText(), "    尚未连接，无法自动查询！");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(lockStates(), before);
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(AdcPageTest, runningReadingLocksTheOtherControlsUntilUnticked) {
    logIn();
    const auto before = lockStates();
    ASSERT_EQ(before.size(), widgets::kAdcReadLocked.size()) << "every locked name exists";

    box->click();
    for (const auto& [name, enabled] : lockStates()) EXPECT_FALSE(enabled) << name;
    EXPECT_TRUE(box->isEnabled()) << "the box stays to stop the reading";

    box->click();
    for (const auto& [name, enabled] : lockStates()) EXPECT_TRUE(enabled) << name;
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(AdcPageTest, portLostAndShutDownEndTheReadingAndCloseTheLog) {
    logIn();
    box->click();
    ASSERT_EQ(OpenHandleCount(logPath()), 1);
    window->commPortLost(QStringLiteral("device gone"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(OpenHandleCount(logPath()), 0);
    for (const auto& [name, enabled] : lockStates()) EXPECT_TRUE(enabled) << name;
    logIn();
    receive(AdcAnswer(Counts(700)));
    EXPECT_EQ(cell("SG_VADC", 1, 1), "700");
    EXPECT_EQ(ReadBytes(logPath()), common::CsvLine(bms::AdcLogHeader())) << "only the header";

    logIn();
    box->click();
    ASSERT_EQ(OpenHandleCount(logPath()), 1);
    window->FormClose();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(OpenHandleCount(logPath()), 0);
}

}  // namespace
}  // namespace qor::test
