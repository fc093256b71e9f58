// A fixed string grid holds still: a value put into a cell never changes a column or the
// grid's size; captions and reserved widest texts size it when it is built. A status panel
// that gives way elides its text and keeps all of it in its tip.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "common/tr.h"
#include "widgets/captions.h"
#include "widgets/elided_label.h"
#include "widgets/string_grid.h"

namespace qor::widgets {
namespace {

class StringGridTest : public testing::Test {
  protected:
    void SetUp() override {
        StyleStringGrid(&grid, 40, 20);
        FillStringGrid(&grid, 3, 2);
    }
    QTableWidget grid;
};

TEST_F(StringGridTest, aValueNeverWidensAColumnOrTheGrid) {
    const QSize before = grid.size();
    grid.item(0, 1)->setText(QStringLiteral("a value far wider than forty pixels"));
    EXPECT_EQ(grid.columnWidth(1), 40);
    EXPECT_EQ(grid.size(), before);
    EXPECT_EQ(grid.minimumSize(), grid.maximumSize()) << "a fixed grid";
}

TEST_F(StringGridTest, captionsAndReservedTextsSizeTheGridWhenBuilt) {
    const QString caption = QStringLiteral("a caption wider than forty pixels");
    SetItemText(&grid, 0, 0, TrText{"widgets", "a caption wider than forty pixels"});
    EXPECT_GE(grid.columnWidth(0), CellWidthFor(&grid, caption));
    ReserveColumn(&grid, 1, QStringLiteral("-2147483648"));
    EXPECT_GE(grid.columnWidth(1), CellWidthFor(&grid, QStringLiteral("-2147483648")));
    // Reserving less keeps the column; the frame is exactly the columns and rows.
    const int width = grid.columnWidth(1);
    ReserveColumn(&grid, 1, QStringLiteral("1"));
    EXPECT_EQ(grid.columnWidth(1), width);
    EXPECT_EQ(grid.size(), StringGridExtent(&grid));
}

TEST(ElidedLabelTest, givesWayAndKeepsTheWholeTextAsItsTip) {
    ElidedLabel label;
    label.setToolTip(QStringLiteral("where"));
    const QString text = QStringLiteral("MQTT: waiting for the serial number of the module");
    label.setText(text);
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width());
    label.resize(label.sizeHint());
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.fullTip(), QStringLiteral("where"));
    label.resize(label.minimumSizeHint());
    EXPECT_TRUE(label.isElided());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.text(), text);
    EXPECT_EQ(label.fullTip(), text + QStringLiteral("\nwhere"));
}

}  // namespace
}  // namespace qor::widgets
