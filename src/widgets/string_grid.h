// The look the tool gives every string grid: white cells, black text centred on one line,
// no headers, no editing and no selection highlight.
#pragma once

#include <QTableView>

class QTableWidget;

namespace qor::widgets {

void StyleStringGrid(QTableView* grid, int defaultColumnWidth, int rowHeight);

// Sets the grid to rows x columns, each cell holding an empty centred item.
void FillStringGrid(QTableWidget* grid, int columns, int rows);

// The frame size that shows exactly the grid's columns and rows.
QSize StringGridExtent(const QTableView* grid);

}  // namespace qor::widgets
