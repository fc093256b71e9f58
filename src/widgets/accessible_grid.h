// The accessible interface of a grid that grows without bound (a table view over a model of
// tens of thousands of rows). Qt's own table interface keeps every cell interface it ever
// handed out until the view dies, each holding a QPersistentModelIndex; with a whole grid
// visited by a screen reader the model holds millions of persistent indexes, and releasing
// them one by one when the window closes takes minutes. Here a cell is its row and column
// only, and at most kMaxCells data-cell interfaces (plus one row of column captions) live at
// a time: the oldest is released when a new one is needed, and all of them with the grid's
// interface.
#pragma once

#include <QAccessibleObject>
#include <QHash>
#include <deque>

class QAbstractItemView;
class QTableView;

namespace qor::widgets {

class AccessibleGrid : public QAccessibleObject, public QAccessibleTableInterface {
  public:
    static constexpr int kMaxCells = 2048;

    explicit AccessibleGrid(QTableView* view);
    ~AccessibleGrid() override;
    AccessibleGrid(const AccessibleGrid&) = delete;
    AccessibleGrid& operator=(const AccessibleGrid&) = delete;

    QTableView* view() const;
    // The cell and caption interfaces alive now.
    int cachedCells() const { return static_cast<int>(ids_.size()); }

    // QAccessibleInterface
    bool isValid() const override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface. The grids select nothing.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Child index of a cell: the header row (when shown) comes first as row -1.
    int childIndex(int row, int column) const;

  private:
    bool hasHeaderRow() const;
    void releaseCells() const;

    // Child index -> id of the interfaces alive; the data cells in the order they were made.
    mutable QHash<int, QAccessible::Id> ids_;
    mutable std::deque<int> made_;
};

// Installs (once) the accessible factory that gives `ClassName` objects an AccessibleGrid.
void UseAccessibleGridFor(const char* className);

}  // namespace qor::widgets
