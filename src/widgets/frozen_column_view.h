// A table view whose first column stays in place while the others scroll sideways (a string
// grid's fixed first column): a second view over the same model shows column 0 on top of the
// main one and follows its vertical scrolling, row heights and first column's width.
#pragma once

#include <QTableView>

namespace qor::widgets {

// The overlay showing column 0: a class of its own only so that assistive technology gets
// the bounded grid interface (AccessibleGrid) for it too.
class FrozenColumnOverlay : public QTableView {
    Q_OBJECT
  public:
    using QTableView::QTableView;
};

// Both views answer assistive technology through AccessibleGrid, which keeps a bounded
// number of cell interfaces however much of the grid a screen reader walks.
class FrozenColumnView : public QTableView {
    Q_OBJECT
  public:
    explicit FrozenColumnView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The overlay that shows column 0.
    QTableView* frozenColumn() const { return frozen_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  private:
    void updateFrozenGeometry();

    QTableView* frozen_;
};

}  // namespace qor::widgets
