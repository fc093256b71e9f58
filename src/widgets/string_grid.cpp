#include "widgets/string_grid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace qor::widgets {

void StyleStringGrid(QTableView* grid, int defaultColumnWidth, int rowHeight) {
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(defaultColumnWidth);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    // Tab leaves a grid that takes focus for the next control; the arrow keys move between
    // its cells.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    grid->setPalette(palette);
}

void FillStringGrid(QTableWidget* grid, int columns, int rows) {
    grid->setColumnCount(columns);
    grid->setRowCount(rows);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
}

QSize StringGridExtent(const QTableView* grid) {
    int width = 2 * grid->frameWidth();
    int height = 2 * grid->frameWidth();
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    for (int c = 0; c < columns; ++c) width += grid->columnWidth(c);
    for (int r = 0; r < rows; ++r) height += grid->rowHeight(r);
    return {width, height};
}

}  // namespace qor::widgets
