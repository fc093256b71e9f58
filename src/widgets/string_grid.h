// The look the tool gives every string grid: white cells, black text centred on one line,
// no headers, no editing and no selection highlight.
#pragma once

#include <QTableView>

class QTableWidget;

namespace qor::widgets {

void StyleStringGrid(QTableView* grid, int defaultColumnWidth, int rowHeight);

// Sets the grid to rows x columns, each cell holding an empty centred item; its columns then
// grow to fit the texts put into them (KeepColumnsFitted).
void FillStringGrid(QTableWidget* grid, int columns, int rows);

// The frame size that shows exactly the grid's columns and rows.
QSize StringGridExtent(const QTableView* grid);

// The column width that shows `text` in one of the grid's cells whole (its margins and grid
// line included), and the section size that shows it as a caption of the grid's header.
int CellWidthFor(const QTableView* grid, const QString& text);
int HeaderWidthFor(const QTableView* grid, const QString& text);

// Widens `column` to `width` when it is narrower; the widths a grid is given are minimums.
// True when the column changed.
bool GrowColumn(QTableView* grid, int column, int width);

// Keeps every column of a fixed grid wide enough for its cells' texts as they change (a
// language change, a value read from the module). The grid's frame follows the columns: a
// grid of fixed size keeps its fixed size at the new extent, another one is resized.
void KeepColumnsFitted(QTableWidget* grid);

}  // namespace qor::widgets
