/*
 * Supplies accessibility interfaces for registered table views while keeping only a bounded number
 * of cell interfaces alive. AccessibleGrid::child makes an AccessibleGridCell on demand, registers
 * it with QAccessible, and records index to id in ids_ and the order data cells were made in
 * made_. When kMaxCells data cells exist, the oldest is deleted first. A cell holds only a guarded
 * view pointer, a row and a column, and asks the model for everything else each time.
 * UseAccessibleGridFor adds class names to a set that a single installed factory consults.
 */
#include "widgets/accessible_grid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QTableView>

namespace qor::widgets {
namespace {

// One cell of the grid, or a column caption of its header row (row -1). It reads its text
// from the model each time, so a changed value needs no new interface.
class AccessibleGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    // Row -1 stands for the caption of `column` in the header row.
    AccessibleGridCell(QTableView* view, int row, int column)
        : view_(view), row_(row), column_(column) {}

    bool isValid() const override {
        const QAbstractItemModel* model = view_ ? view_->model() : nullptr;
        // Only the upper bounds are checked, so row -1 (a caption) stays valid; once the view is
        // destroyed the QPointer is null and the cell becomes invalid.
        return model && row_ < model->rowCount() && column_ < model->columnCount();
    }
    // A cell has no QObject of its own; Qt knows it only by the id registered in
    // AccessibleGrid::child.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return {};
        const QAbstractItemModel* model = view_->model();
        if (row_ < 0) return model->headerData(column_, Qt::Horizontal).toString();
        // The index is taken under rootIndex, the same parent AccessibleGrid uses to count rows
        // and columns.
        return model->data(model->index(row_, column_, view_->rootIndex())).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QRect r;
        QWidget* onScreen = view_->viewport();
        if (row_ < 0) {
            QHeaderView* header = view_->horizontalHeader();
            if (!header->isVisible()) return {};
            onScreen = header;
            // sectionViewportPosition already reflects horizontal scrolling, so the caption's
            // rectangle follows the header as it scrolls.
            r = QRect(header->sectionViewportPosition(column_), 0, header->sectionSize(column_),
                      header->height());
        } else {
            r = view_->visualRect(view_->model()->index(row_, column_, view_->rootIndex()));
        }
        // Both branches build r in the coordinates of onScreen (header or viewport), which are
        // then mapped to screen coordinates.
        return QRect(onScreen->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        // The cell counts as editable only when the view has edit triggers; a destroyed view
        // counts as read-only.
        s.readOnly = !(view_ && view_->editTriggers() != QAbstractItemView::NoEditTriggers);
        const QRect visible(view_ ? view_->viewport()->mapToGlobal(QPoint(0, 0)) : QPoint(),
                            view_ ? view_->viewport()->size() : QSize());
        // An invalid cell has an empty rectangle, which intersects nothing, so it is reported
        // invisible.
        s.invisible = !rect().intersects(visible);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        // A caption has no caption of its own, and none is offered while the header is hidden.
        if (row_ < 0 || !view_ || view_->horizontalHeader()->isHidden()) return {};
        // Cells are made only by AccessibleGrid::child, so the interface of the cell's view is
        // that grid.
        const auto* grid = static_cast<const AccessibleGrid*>(table());
        // childIndex(-1, column) is the caption's index; asking for it may make the caption, but
        // never evicts a data cell, because captions are not queued in made_.
        QAccessibleInterface* caption = grid ? grid->child(grid->childIndex(-1, column_)) : nullptr;
        if (!caption) return {};
        return {caption};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    int row() const { return row_; }
    int column() const { return column_; }
    const QTableView* view() const { return view_; }

  private:
    QPointer<QTableView> view_;
    int row_;
    int column_;
};

QSet<QByteArray>& GridClasses() {
    // A function-local static is built on first use, before the factory or UseAccessibleGridFor
    // can read it.
    static QSet<QByteArray> classes;
    return classes;
}

QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    // Unregistered classes get nullptr, which leaves the object to Qt's other factories.
    if (!GridClasses().contains(className.toLatin1())) return nullptr;
    auto* view = qobject_cast<QTableView*>(object);
    return view ? new AccessibleGrid(view) : nullptr;
}

}  // namespace

// QAccessibleObject tracks the view, so isValid turns false when the view is destroyed.
AccessibleGrid::AccessibleGrid(QTableView* view) : QAccessibleObject(view) {}

AccessibleGrid::~AccessibleGrid() {
    // Every cell and caption interface this grid registered is deleted along with it.
    releaseCells();
}

QTableView* AccessibleGrid::view() const {
    return static_cast<QTableView*>(object());
}

bool AccessibleGrid::isValid() const {
    return QAccessibleObject::isValid() && view()->model();
}

QAccessible::State AccessibleGrid::state() const {
    QAccessible::State s;
    s.invisible = !view()->isVisible();
    s.focusable = view()->focusPolicy() != Qt::NoFocus;
    s.focused = view()->hasFocus();
    return s;
}

QString AccessibleGrid::text(QAccessible::Text t) const {
    if (t == QAccessible::Description) return view()->accessibleDescription();
    if (t == QAccessible::Name) return view()->accessibleName();
    return {};
}

QRect AccessibleGrid::rect() const {
    if (!view()->isVisible()) return {};
    return QRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
}

QAccessibleInterface* AccessibleGrid::parent() const {
    return QAccessible::queryAccessibleInterface(view()->parentWidget());
}

bool AccessibleGrid::hasHeaderRow() const {
    return !view()->horizontalHeader()->isHidden();
}

int AccessibleGrid::columnCount() const {
    return view()->model() ? view()->model()->columnCount(view()->rootIndex()) : 0;
}

int AccessibleGrid::rowCount() const {
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

int AccessibleGrid::childCount() const {
    // With the header shown, 100 rows and 5 columns give (100 + 1) * 5 = 505 children.
    return (rowCount() + (hasHeaderRow() ? 1 : 0)) * columnCount();
}

int AccessibleGrid::childIndex(int row, int column) const {
    // With the header shown and 5 columns, caption 2 is (-1 + 1) * 5 + 2 = 2, and data row 0,
    // column 2 is (0 + 1) * 5 + 2 = 7.
    return (row + (hasHeaderRow() ? 1 : 0)) * columnCount() + column;
}

QAccessibleInterface* AccessibleGrid::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || index >= childCount() || columns <= 0) return nullptr;
    // A cell made earlier is returned again through its registered id, so a client asking twice
    // gets the same interface.
    if (const auto found = ids_.constFind(index); found != ids_.constEnd())
        return QAccessible::accessibleInterface(*found);
    // Index 7 with 5 columns and a header gives row 7 / 5 - 1 = 0 and column 7 % 5 = 2; row -1
    // means a caption.
    const int row = index / columns - (hasHeaderRow() ? 1 : 0);
    // The oldest data cell makes room for a new one; a client that still holds its id finds
    // nothing under it, as after any change of the model. The captions (one row) stay, so
    // that a cell asking for its caption never releases itself.
    if (row >= 0) {
        // Eviction runs before the new index is queued, so no more than kMaxCells data cells are
        // ever alive at once.
        while (static_cast<int>(made_.size()) >= kMaxCells) {
            QAccessible::deleteAccessibleInterface(ids_.take(made_.front()));
            made_.pop_front();
        }
        made_.push_back(index);
    }
    auto* cell = new AccessibleGridCell(view(), row, index % columns);
    // The registered id is what releaseCells and the eviction later pass to
    // deleteAccessibleInterface.
    ids_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface* child) const {
    if (!child ||
        (child->role() != QAccessible::Cell && child->role() != QAccessible::ColumnHeader))
        return -1;
    const auto* cell = static_cast<const AccessibleGridCell*>(child);
    if (cell->view() != view()) return -1;
    // The index is worked out from row and column rather than looked up, so it still holds after
    // the cell has been evicted.
    return childIndex(cell->row(), cell->column());
}

QAccessibleInterface* AccessibleGrid::childAt(int x, int y) const {
    // x and y are screen coordinates; a point over the header maps above the viewport, gives an
    // invalid index and so no child.
    const QPoint inViewport = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(inViewport);
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

void* AccessibleGrid::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleObject::interface_cast(t);
}

QAccessibleInterface* AccessibleGrid::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return child(childIndex(row, column));
}

QString AccessibleGrid::columnDescription(int column) const {
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString()
                           : QString();
}

QString AccessibleGrid::rowDescription(int row) const {
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

void AccessibleGrid::modelChange(QAccessibleTableModelChangeEvent* event) {
    // A cell reads its text afresh each time; rows or columns that come or go move the child
    // indexes, so the cells made so far are dropped.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) releaseCells();
}

// It is const because it is reached from const paths; ids_ and made_ are mutable for this reason.
void AccessibleGrid::releaseCells() const {
    for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
    ids_.clear();
    made_.clear();
}

void UseAccessibleGridFor(const char* className) {
    // The static initializer installs the factory only on the first call; later calls only add
    // class names.
    static const bool installed = [] {
        QAccessible::installFactory(&GridFactory);
        return true;
    }();
    Q_UNUSED(installed);
    GridClasses().insert(QByteArray(className));
}

}  // namespace qor::widgets
