// The look the tool gives every string grid: white cells, black text centred on one line,
// no headers, no editing and no selection highlight.
#pragma once

#include <QTableView>

class QLineEdit;
class QTableWidget;

namespace qor::widgets {

void StyleStringGrid(QTableView* grid, int defaultColumnWidth, int rowHeight);

// Sets the grid to rows x columns, each cell holding an empty centred item. Its columns grow
// to fit the captions set through widgets::SetItemText (when they are set and when the
// language changes) and the widest texts reserved for them; a value put into a cell never
// changes a column, so an answer never moves or resizes anything.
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

// Widens `column` for `text` in a cell (the widest text a value of that column can take) and
// lets the frame follow, as a caption does. Called when the page is built, never for a value.
void ReserveColumn(QTableWidget* grid, int column, const QString& text);

// Widens the column of a caption cell for its text (in the cell's own font). A grid filled by
// FillStringGrid keeps its frame at exactly its columns and rows. Called by widgets::SetItemText
// whenever a caption is (re)applied.
void FitCaptionCell(QTableWidget* grid, int row, int column);

// Makes `edit` at least wide enough to show `text` (the widest text its value can take) whole.
void ReserveEdit(QLineEdit* edit, const QString& text);

}  // namespace qor::widgets
