// The page "遥调": grid shapes, captions and units, values copied in and out, edit rules.
#include "bms/parameter_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

namespace qor::bms {
namespace {

QString Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// The full grid is 24 rows of caption, value and unit twice over, and it is hidden on the page.
TEST(ParameterPageTest, fullGridHoldsEveryCaptionAndUnitAndStaysHidden) {
    ParameterPage page;
    const QTableWidget* full = page.fullGrid();
    EXPECT_EQ(full->objectName(), "SG_TBMS");
    EXPECT_EQ(full->columnCount(), 6);
    EXPECT_EQ(full->rowCount(), 24);
    EXPECT_TRUE(full->isHidden());
    const int widths[] = {230, 150, 100, 230, 150, 100};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(full->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(Cell(full, 0, 0), "充电切换电压值");
    EXPECT_EQ(Cell(full, 23, 3), "加热器关闭温度");
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(Cell(full, row, 2), "【mV】") << row;
        // The left unit column is mV in every row; on the right, rows 0 to 5 are mA and the rest
        // are ℃.
        EXPECT_EQ(Cell(full, row, 5), row < 6 ? "【mA】" : "【℃】") << row;
    }
}

// Each group grid lives in a titled QGroupBox, has three columns, and carries the page's
// load-defaults and clear actions.
TEST(ParameterPageTest, groupGridsCarryTheirCaptionsUnitsAndBoxes) {
    ParameterPage page;
    const struct {
        GroupGrid grid;
        const char* name;
        int rows;
        const char* box;
        const char* firstCaption;
        const char* unit;
    } cases[] = {
        {GroupGrid::Highbvset, "SG_Highbvset", 8, "总电压高保护与恢复值设置", "PACk过压告警值",
         "【mV】"},
        {GroupGrid::Lowbvset, "SG_Lowbvset", 4, "总电压低保护与恢复值设置", "电池欠压告警值",
         "【mV】"},
        {GroupGrid::Highcvset, "SG_Highcvset", 4, "单体电压高保护与恢复值设置",
         "单节电芯过压告警值", "【mV】"},
        {GroupGrid::Overcurrset, "SG_Overcurrset", 2, "过流保护值设置", "充电过流保护值", "【mA】"},
        {GroupGrid::Lowcvset, "SG_Lowcvset", 4, "单体电压低保护与恢复值设置", "单节电芯欠压告警值",
         "【mV】"},
        {GroupGrid::Hightempset, "SG_Hightempset", 8, "过温保护与恢复值设置", "充电过温告警值",
         "【℃】"},
        {GroupGrid::Lowtempset, "SG_Lowtempset", 8, "低温保护与恢复值设置", "充电低温告警值",
         "【℃】"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QTableWidget* grid = page.groupGrid(c.grid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->objectName(), c.name);
        EXPECT_EQ(grid->rowCount(), c.rows);
        EXPECT_EQ(grid->columnCount(), 3);
        EXPECT_EQ(Cell(grid, 0, 0), QString::fromUtf8(c.firstCaption));
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(Cell(grid, row, 2), QString(13, u' ') + QString::fromUtf8(c.unit));
        // The grid's direct parent must be the group box itself.
        const auto* box = qobject_cast<const QGroupBox*>(grid->parentWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), QString::fromUtf8(c.box));
        // Every grid carries the two pop-up entries.
        EXPECT_TRUE(grid->actions().contains(page.loadDefaultsAction()));
        EXPECT_TRUE(grid->actions().contains(page.clearAction()));
    }
    EXPECT_TRUE(page.fullGrid()->actions().contains(page.loadDefaultsAction()));
    EXPECT_EQ(page.loadDefaultsAction()->text(), "导入BMS初始参数    ");
    EXPECT_EQ(page.clearAction()->text(), "清除所有BMS参数    ");
    EXPECT_EQ(page.readButton()->text(), "查    询");
    // These controls exist as children of the page but are not visible within it.
    for (const char* hidden : {"B_WriteBMS", "AllModule_Set", "SingleModule_Get"})
        EXPECT_FALSE(page.findChild<QWidget*>(hidden)->isVisibleTo(&page)) << hidden;
}

// Values 10, 20, … 480 give each parameter a unique text, so a value shown in the wrong cell is
// caught.
TEST(ParameterPageTest, valuesGoToTheFullGridAndToTheirGroupRowAndAreCleared) {
    ParameterPage page;
    ParameterValues values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int32_t>(i + 1) * 10;
    values[29] = -80000;  // parameter 30
    page.showValues(values);
    const auto texts = page.fullGridTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], QString::number(values[i])) << i + 1;
    // Column 4 of the full grid holds parameters 25 to 48, so parameter 30 is in row 5.
    EXPECT_EQ(Cell(page.fullGrid(), 5, 4), "-80000");
    EXPECT_EQ(Cell(page.groupGrid(GroupGrid::Overcurrset), 1, 1), "-80000");
    EXPECT_EQ(Cell(page.groupGrid(GroupGrid::Highbvset), 0, 1), "50");    // parameter 5
    EXPECT_EQ(Cell(page.groupGrid(GroupGrid::Lowtempset), 7, 1), "460");  // parameter 46

    // Clearing empties only the value cells; captions such as the one in column 3 keep their text.
    page.clearValues();
    for (const QString& text : page.fullGridTexts()) EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(Cell(page.groupGrid(GroupGrid::Overcurrset), 1, 1), "");
    EXPECT_EQ(Cell(page.fullGrid(), 5, 3), "放电过流保护极限值") << "captions stay";
}

// Edit triggers follow the current cell: value columns 1 and 4 can be edited, caption and unit
// columns cannot.
TEST(ParameterPageTest, onlyValueCellsCanBeEdited) {
    ParameterPage page;
    QTableWidget* grid = page.groupGrid(GroupGrid::Highbvset);
    const struct {
        QTableWidget* grid;
        int column;
        bool editable;
    } cases[] = {{grid, 0, false},
                 {grid, 1, true},
                 {grid, 2, false},
                 {page.fullGrid(), 1, true},
                 {page.fullGrid(), 3, false},
                 {page.fullGrid(), 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Row 1 is used in every grid, so only the column decides the outcome.
        c.grid->setCurrentCell(1, c.column);
        // Any edit trigger at all counts as editable.
        EXPECT_EQ(c.grid->editTriggers() != QAbstractItemView::NoEditTriggers, c.editable);
    }
}

}  // namespace
}  // namespace qor::bms
