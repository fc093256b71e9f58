// The automatic-query table: column growth, cell texts, scrolling and the hidden controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"

namespace qor::telemetry {
namespace {

// Sample fills every field with a value that can be told apart in the table. PACK is the argument
// and BATT is one below it. V1..V15 count up from 3300, so V15 is 3314. V16 (index 15) is the full
// 16-bit 0xFFFF. The current is -1500, T1 is -10 and T8 is 45, so both signed fields print with a
// minus sign.
ModuleTelemetry Sample(std::int32_t pack) {
    ModuleTelemetry t;
    t.PACK = pack;
    t.BATT = pack - 1;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3300 + i);
    t.V[15] = 0xFFFF;
    t.I = -1500;
    t.T[0] = -10;
    t.T[7] = 45;
    return t;
}

// A fresh model already has 29 rows and 15 columns. Columns then grow in steps of 15, only once
// the sample count passes a multiple of 15: 15 samples keep 15 columns, the 16th gives 30, the
// 31st gives 45 and the 46th gives 60. appendSample returns the zero-based position of the sample
// it adds, and sampleCounter counts every sample added.
TEST(AutoQueryModelTest, columnsGrowByCounterPlusFourteen) {
    AutoQueryModel model;
    EXPECT_EQ(model.rowCount(), 29);
    EXPECT_EQ(model.columnCount(), 15);
    const struct {
        int samples;
        int columns;
    } steps[] = {{1, 15}, {15, 15}, {16, 30}, {30, 30}, {31, 45}, {46, 60}};
    int done = 0;
    for (const auto& s : steps) {
        while (done < s.samples) {
            EXPECT_EQ(model.appendSample(Sample(done), 0), done);
            ++done;
        }
        EXPECT_EQ(model.columnCount(), s.columns) << "after " << s.samples << " samples";
        EXPECT_EQ(model.sampleCounter(), static_cast<std::uint32_t>(s.samples));
    }
}

// Column 1 holds the second sample. Row 0 is its one-based counter "2", rows 1 and 2 are PACK -7
// and BATT -8, and rows 3..18 are V1..V16. Row 19 is the current, rows 20..27 are T1..T8, and row
// 28 is the second appendSample argument printed unsigned. A column past the last sample gives an
// empty QString.
TEST(AutoQueryModelTest, columnHoldsCounterValuesAndSocHealth) {
    AutoQueryModel model;
    model.appendSample(Sample(52000), 1);
    model.appendSample(Sample(-7), 4000000000u);
    const struct {
        int row;
        QString text;
    } rows[] = {{0, "2"},      {1, "-7"},     {2, "-8"},   {3, "3300"}, {17, "3314"},
                {18, "65535"}, {19, "-1500"}, {20, "-10"}, {27, "45"},  {28, "4000000000"}};
    for (const auto& r : rows) EXPECT_EQ(model.cellText(1, r.row), r.text) << "row " << r.row;
    EXPECT_EQ(model.cellText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(model.cellText(0, 28), QStringLiteral("1"));
    EXPECT_EQ(model.cellText(2, 0), QString()) << "a spare column is empty";
    // data() serves the same text as cellText, and TextAlignmentRole centres every cell.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("-7"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::Alignment(Qt::AlignCenter));
}

// The third appendSample argument is a time in milliseconds, and timeMs must give it back
// unchanged even past 2^31 seconds. SOC comes from the record and SOCHealth from the second
// argument. sampleAppended fires once per sample with the zero-based index, so the fifth signal
// carries 4.
TEST(AutoQueryModelTest, sampleKeepsTimeAndSocAndIsAnnounced) {
    AutoQueryModel model;
    QSignalSpy appended(&model, &AutoQueryModel::sampleAppended);
    ModuleTelemetry t = Sample(1);
    t.SOC = 87;
    // Times around the 16-bit millisecond split and far beyond 2^31 seconds' worth of ms.
    const qint64 times[] = {0, 999, 1000, 1765432109876, 4102444800123};
    for (const qint64 ms : times) model.appendSample(t, 5, ms);
    ASSERT_EQ(model.samples().size(), std::size(times));
    for (std::size_t i = 0; i < std::size(times); ++i) {
        EXPECT_EQ(model.samples()[i].timeMs(), times[i]);
        EXPECT_EQ(model.samples()[i].SOC, 87);
        EXPECT_EQ(model.samples()[i].SOCHealth, 5u);
    }
    ASSERT_EQ(appended.count(), 5);
    EXPECT_EQ(appended.at(4).at(0).toInt(), 4);
}

// The row captions sit in a separate one-column QTableWidget, 126 wide, whose 29 rows line up with
// the model's rows. The samples go in a QTableView with 65-wide columns and rows 19 high in both
// grids. The sample grid has no vertical scroll bar, so scrolling is horizontal only.
TEST(AutoQueryPageTest, titlesAndShape) {
    AutoQueryPage page;
    EXPECT_EQ(page.objectName(), QStringLiteral("TS_AutoQuery"));
    EXPECT_EQ(AutoQueryPage::kCaption, QStringLiteral("    自动查询    "));
    QTableWidget* title = page.titleGrid();
    EXPECT_EQ(title->objectName(), QStringLiteral("SG_AutoQueryTitle"));
    ASSERT_EQ(title->rowCount(), 29);
    ASSERT_EQ(title->columnCount(), 1);
    EXPECT_EQ(title->columnWidth(0), 126);
    const struct {
        int row;
        QString text;
    } rows[] = {{0, QStringLiteral("序    号")},       {1, QStringLiteral("PACK  电压")},
                {2, QStringLiteral("BATT  电压")},     {3, QStringLiteral("第【1】节电压")},
                {10, QStringLiteral("第【8】节电芯")}, {18, QStringLiteral("第【16】节电压")},
                {19, QStringLiteral("电    流")},      {20, QStringLiteral("第【1】个温度")},
                {27, QStringLiteral("第【8】个温度")}, {28, QStringLiteral("容量")}};
    for (const auto& r : rows) EXPECT_EQ(title->item(r.row, 0)->text(), r.text) << r.row;
    QTableView* grid = page.sampleGrid();
    EXPECT_EQ(grid->objectName(), QStringLiteral("SG_AutoQuery"));
    EXPECT_EQ(grid->columnWidth(0), 65);
    EXPECT_EQ(grid->rowHeight(0), 19);
    EXPECT_EQ(title->rowHeight(28), 19);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(AutoQueryPageTest, newestColumnIsScrolledIntoView) {
    AutoQueryPage page;
    // Dropping the minimum size lets the resize below take effect even if the page asks for a
    // larger minimum.
    page.setMinimumSize(0, 0);
    page.resize(600, 700);
    page.show();
    const int visible = page.fullyVisibleColumns();
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 15);
    QScrollBar* bar = page.sampleScrollBar();
    // Before any sample, the bar spans the columns that do not fit: 15 columns minus the fully
    // visible ones.
    EXPECT_EQ(bar->maximum(), 15 - visible);
    for (int i = 0; i < 40; ++i) page.addSample(Sample(i), 0);
    // 40 samples make 45 columns; the right end shows the last `visible` of them.
    EXPECT_EQ(bar->maximum(), 45 - visible);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(page.firstShownColumn(), 45 - visible);
    QAbstractItemModel* shown = page.sampleGrid()->model();
    // The grid's model is a window onto the columns that starts at firstShownColumn. The 40th
    // sample sits in model column 39, so it appears at 39 minus that offset, with counter 40 in
    // row 0.
    const int newest = 39 - page.firstShownColumn();
    EXPECT_EQ(shown->data(shown->index(0, newest)).toString(), QStringLiteral("40"));
    EXPECT_TRUE(page.sampleGrid()->viewport()->rect().intersects(
        page.sampleGrid()->visualRect(shown->index(0, newest))));
}

TEST(AutoQueryPageTest, narrowGridKeepsTheNewestColumnInView) {
    AutoQueryPage page;
    page.setMinimumSize(0, 0);
    page.resize(500, 700);
    page.show();
    const int visible = page.fullyVisibleColumns();
    // At 500 wide fewer than 14 columns fit, so after 16 samples the right end of 30 columns would
    // not reach column 15.
    ASSERT_LT(visible, 14);
    // The 16th sample widens the table to 30 columns; its right end would show columns
    // 30 - visible .. 29, leaving column 15 out.
    for (int i = 0; i < 16; ++i) page.addSample(Sample(i), 0);
    // Instead of jumping to the right end, the page puts the newest sample's column first.
    EXPECT_EQ(page.firstShownColumn(), 15);
    for (int i = 16; i < 30; ++i) page.addSample(Sample(i), 0);
    EXPECT_EQ(page.firstShownColumn(), 30 - visible) << "back at the right end";
}

TEST(AutoQueryPageTest, scrollingBackShowsOlderColumns) {
    AutoQueryPage page;
    page.resize(600, 700);
    page.show();
    // PACK is 1000 + i, so row 1 shows which sample a column holds. With the bar at 50, shown
    // column 0 is sample 51 (PACK 1050), and shown column 2 is PACK 1052.
    for (int i = 0; i < 100; ++i) page.addSample(Sample(1000 + i), 0);
    page.sampleScrollBar()->setValue(0);
    QAbstractItemModel* shown = page.sampleGrid()->model();
    EXPECT_EQ(shown->data(shown->index(0, 0)).toString(), QStringLiteral("1"));
    EXPECT_EQ(shown->data(shown->index(1, 0)).toString(), QStringLiteral("1000"));
    page.sampleScrollBar()->setValue(50);
    EXPECT_EQ(shown->data(shown->index(0, 0)).toString(), QStringLiteral("51"));
    EXPECT_EQ(shown->data(shown->index(1, 2)).toString(), QStringLiteral("1052"));
    // The window holds at most one more column than fits whole, which leaves room for a partly
    // visible one.
    EXPECT_LE(shown->columnCount(), page.fullyVisibleColumns() + 1)
        << "the grid holds only the columns it shows";
}

// The auto-save count edit starts at "100" and is hidden, as is its check box. The edit refuses
// non-digits and reports each refusal through nonDigitRefused with a fixed message.
TEST(AutoQueryPageTest, hiddenAutoSaveControlsRefuseNonDigits) {
    AutoQueryPage page;
    page.show();
    QLineEdit* edit = page.autoSaveCountEdit();
    EXPECT_EQ(edit->objectName(), QStringLiteral("E_AutoSaveClear"));
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(page.autoSaveBox()->objectName(), QStringLiteral("CB_AutoSaveClear"));
    EXPECT_EQ(page.autoSaveBox()->text(), QStringLiteral(" 自动保存并清空"));
    EXPECT_FALSE(page.autoSaveBox()->isVisible());

    QSignalSpy refused(&page, &AutoQueryPage::nonDigitRefused);
    edit->setVisible(true);
    edit->setFocus();
    // end(false) puts the cursor after "100" without selecting, so typed keys append instead of
    // replacing.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_5, Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Backspace, Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_7, Qt::NoModifier);
    // 'a' is refused, '5' is typed then erased and '7' stays, which leaves "1007" and exactly one
    // refusal.
    EXPECT_EQ(edit->text(), QStringLiteral("1007"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("不可输入非数字字符！"));
    // The box keeps its state and nothing reads it.
    page.autoSaveBox()->setChecked(true);
    // Checking the box changes nothing: the model still has its first 15 columns and no samples
    // were saved or cleared.
    EXPECT_EQ(page.model()->columnCount(), 15);
}

}  // namespace
}  // namespace qor::telemetry
