// What assistive technology finds in a grid that grows without bound: every cell with its
// text, row, column and caption, while only a bounded number of cell interfaces live at a
// time, none of them holding a persistent index of the model, and none outliving the grid.
#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QTest>
#include <memory>
#include <vector>

#include "widgets/accessible_grid.h"
#include "widgets/frozen_column_view.h"

namespace qor::test {
namespace {

using widgets::AccessibleGrid;

// Cell (r, c) reads "r:c"; the caption of column c "C<c>". Tells how many persistent indexes
// the views keep on it.
class CountingModel : public QAbstractTableModel {
  public:
    explicit CountingModel(int rows, int columns = 29) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return QStringLiteral("%1:%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QStringLiteral("C%1").arg(section);
    }
    qsizetype persistentIndexes() const { return persistentIndexList().size(); }
    void appendRows(int count) {
        beginInsertRows({}, rows_, rows_ + count - 1);
        rows_ += count;
        endInsertRows();
    }

  private:
    int rows_;
    int columns_;
};

class AccessibleGridTest : public testing::Test {
  protected:
    void SetUp() override {
        view = std::make_unique<widgets::FrozenColumnView>();
        view->setModel(&model);
        view->resize(600, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override { view.reset(); }

    // Both tables a screen reader sees: the grid and its fixed first column.
    std::vector<QTableView*> views() const { return {view.get(), view->frozenColumn()}; }
    static AccessibleGrid* grid(QTableView* v) {
        return dynamic_cast<AccessibleGrid*>(QAccessible::queryAccessibleInterface(v));
    }
    // Reads every cell of both tables, as a client walking the whole grid does.
    std::vector<QAccessible::Id> visitEveryCell() {
        std::vector<QAccessible::Id> ids;
        for (QTableView* v : views()) {
            QAccessibleTableInterface* table = grid(v)->tableInterface();
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    QAccessibleInterface* cell = table->cellAt(r, c);
                    EXPECT_EQ(cell->text(QAccessible::Name),
                              model.data(model.index(r, c), Qt::DisplayRole).toString());
                    ids.push_back(QAccessible::uniqueId(cell));
                }
            }
        }
        return ids;
    }

    CountingModel model{2000};
    std::unique_ptr<widgets::FrozenColumnView> view;
};

TEST_F(AccessibleGridTest, cellsTellTheirTextPlaceAndCaption) {
    for (QTableView* v : views()) {
        SCOPED_TRACE(v->metaObject()->className());
        AccessibleGrid* table = grid(v);
        ASSERT_NE(table, nullptr) << "the bounded interface, not Qt's own";
        EXPECT_EQ(table->role(), QAccessible::Table);
        EXPECT_EQ(table->rowCount(), 2000);
        EXPECT_EQ(table->columnCount(), 29);
        // The caption row first, then the cells row by row.
        EXPECT_EQ(table->childCount(), 2001 * 29);
        QAccessibleInterface* caption = table->child(3);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(caption->text(QAccessible::Name), "C3");

        QAccessibleInterface* cell = table->cellAt(1234, 17);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), "1234:17");
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), 1234);
        EXPECT_EQ(place->columnIndex(), 17);
        EXPECT_EQ(place->table(), table);
        EXPECT_EQ(cell->parent(), table);
        ASSERT_EQ(place->columnHeaderCells().size(), 1);
        EXPECT_EQ(place->columnHeaderCells().front()->text(QAccessible::Name), "C17");
        EXPECT_EQ(table->child(table->indexOfChild(cell)), cell);
        EXPECT_EQ(table->cellAt(1234, 17), cell) << "the same interface while it lives";

        EXPECT_EQ(table->cellAt(2000, 0), nullptr);
        EXPECT_EQ(table->cellAt(0, 29), nullptr);
        EXPECT_EQ(table->child(-1), nullptr);
        EXPECT_EQ(table->child(table->childCount()), nullptr);
    }
    // A cell on screen is found by its place.
    AccessibleGrid* table = grid(view.get());
    const QRect second = view->visualRect(model.index(0, 1));
    QAccessibleInterface* hit = table->childAt(view->viewport()->mapToGlobal(second.center()).x(),
                                               view->viewport()->mapToGlobal(second.center()).y());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->text(QAccessible::Name), "0:1");
}

// The cause of a close that took half a minute: Qt's table interface kept an interface with
// a persistent model index for every cell ever visited.
TEST_F(AccessibleGridTest, visitingEveryCellKeepsABoundedNumberOfInterfacesAndNoPersistentIndex) {
    // The views' own (the current cell) are there before any client came.
    const qsizetype viewsOwn = model.persistentIndexes();
    const std::vector<QAccessible::Id> ids = visitEveryCell();
    ASSERT_EQ(ids.size(), 2u * 2000u * 29u);
    for (QTableView* v : views()) {
        EXPECT_LE(grid(v)->cachedCells(), AccessibleGrid::kMaxCells + model.columnCount())
            << v->metaObject()->className();
    }
    EXPECT_EQ(model.persistentIndexes(), viewsOwn);
    EXPECT_EQ(QAccessible::accessibleInterface(ids.front()), nullptr)
        << "the first cell visited was released";
    EXPECT_NE(QAccessible::accessibleInterface(ids.back()), nullptr);
    // A released cell is made again on request, with the right text.
    QAccessibleInterface* again = grid(view.get())->cellAt(0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(QAccessible::Name), "0:0");
}

TEST_F(AccessibleGridTest, everyCellInterfaceGoesWithTheGrid) {
    const std::vector<QAccessible::Id> ids = visitEveryCell();
    view.reset();
    std::size_t alive = 0;
    for (const QAccessible::Id id : ids) alive += QAccessible::accessibleInterface(id) != nullptr;
    EXPECT_EQ(alive, 0u);
}

// A cell is a place in the grid: rows that arrive are reached at once, and a change of the
// model's shape reported to the interface drops the cells made before it.
TEST_F(AccessibleGridTest, newRowsAreReachedAndAShapeChangeDropsOldCells) {
    AccessibleGrid* table = grid(view.get());
    QAccessibleInterface* kept = table->cellAt(5, 5);
    const QAccessible::Id before = QAccessible::uniqueId(kept);
    model.appendRows(3);
    EXPECT_EQ(table->rowCount(), 2003);
    ASSERT_NE(table->cellAt(2002, 4), nullptr);
    EXPECT_EQ(table->cellAt(2002, 4)->text(QAccessible::Name), "2002:4");

    QAccessibleTableModelChangeEvent inserted(view.get(),
                                              QAccessibleTableModelChangeEvent::RowsInserted);
    table->modelChange(&inserted);
    EXPECT_EQ(QAccessible::accessibleInterface(before), nullptr);
    EXPECT_EQ(table->cachedCells(), 0);
    EXPECT_EQ(table->cellAt(5, 5)->text(QAccessible::Name), "5:5");
}

}  // namespace
}  // namespace qor::test
