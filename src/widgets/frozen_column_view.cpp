/*
 * Lays a second table over the left edge of the main view that shows only column 0 and shares its
 * model and selection model. Connections copy column 0's width and every row height to the overlay
 * and tie the two vertical scroll bars together both ways. updateFrozenGeometry places the overlay
 * after a resize, a model change or a resize of column 0, and per-pixel scrolling keeps the rows
 * of both views aligned.
 */
#include "widgets/frozen_column_view.h"

#include <QHeaderView>
#include <QScrollBar>

#include "widgets/accessible_grid.h"

namespace qor::widgets {

FrozenColumnView::FrozenColumnView(QWidget* parent)
    : QTableView(parent), frozen_(new FrozenColumnOverlay(this)) {
    UseAccessibleGridFor(staticMetaObject.className());
    UseAccessibleGridFor(FrozenColumnOverlay::staticMetaObject.className());
    frozen_->setObjectName(QStringLiteral("frozenColumn"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The viewport goes under the overlay so the overlay paints over the main cells.
    viewport()->stackUnder(frozen_);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section != 0) return;
                frozen_->setColumnWidth(0, size);
                updateFrozenGeometry();
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { frozen_->setRowHeight(section, size); });
    // Linked both ways; setValue with an unchanged value emits nothing, so the pair stops after
    // one round.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void FrozenColumnView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Sharing the selection model shows a selection made in either view in both.
    frozen_->setSelectionModel(selectionModel());
    if (model) {
        for (int column = 1; column < model->columnCount(); ++column)
            frozen_->setColumnHidden(column, true);
    }
    // New columns stay hidden in the overlay.
    if (model) {
        connect(model, &QAbstractItemModel::columnsInserted, frozen_,
                [this](const QModelIndex&, int first, int last) {
                    // Starting at 1 keeps column 0 shown in the overlay.
                    for (int column = std::max(first, 1); column <= last; ++column)
                        frozen_->setColumnHidden(column, true);
                });
    }
    frozen_->setColumnWidth(0, columnWidth(0));
    updateFrozenGeometry();
}

void FrozenColumnView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

QModelIndex FrozenColumnView::moveCursor(CursorAction cursorAction,
                                         Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A cell moved to by the keyboard must not hide under the fixed column.
    if (cursorAction == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x() -
                             frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void FrozenColumnView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Column 0 is always in view in the overlay, so scrolling to it is skipped, which keeps the
    // main view from jumping sideways.
    if (index.column() > 0) QTableView::scrollTo(index, hint);
}

void FrozenColumnView::updateFrozenGeometry() {
    frozen_->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setStyleSheet(styleSheet());
    // The overlay starts to the right of the vertical header inside the frame, is as wide as
    // column 0 and as tall as the header plus the viewport; the header's visibility and height and
    // the style sheet are copied so that both views look alike.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

}  // namespace qor::widgets
