#include "widgets/string_grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>

namespace qor::widgets {
namespace {

// A fixed grid is exactly as large as its columns and rows.
void FitFrame(QTableWidget* grid) {
    grid->setFixedSize(StringGridExtent(grid));
}

}  // namespace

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
    FitFrame(grid);
    // Columns and rows change when the page sets its widths, reserves room for values or a
    // caption changes with the language; never when a value arrives.
    const auto fit = [grid](int, int, int) { FitFrame(grid); };
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, fit);
    QObject::connect(grid->verticalHeader(), &QHeaderView::sectionResized, grid, fit);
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

int CellWidthFor(const QTableView* grid, const QString& text) {
    // The item delegate keeps a margin of the focus frame plus one pixel on each side; the
    // grid line takes one pixel of the column.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return grid->fontMetrics().horizontalAdvance(text) + 2 * margin + (grid->showGrid() ? 1 : 0);
}

int HeaderWidthFor(const QTableView* grid, const QString& text) {
    const QHeaderView* header = grid->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

bool GrowColumn(QTableView* grid, int column, int width) {
    if (grid->columnWidth(column) >= width) return false;
    grid->setColumnWidth(column, width);
    return true;
}

void ReserveColumn(QTableWidget* grid, int column, const QString& text) {
    GrowColumn(grid, column, CellWidthFor(grid, text));
}

void FitCaptionCell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    if (!item) return;
    const QFontMetrics metrics(item->data(Qt::FontRole).isValid() ? item->font() : grid->font());
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int width =
        metrics.horizontalAdvance(item->text()) + 2 * margin + (grid->showGrid() ? 1 : 0);
    GrowColumn(grid, column, width);
}

void ReserveEdit(QLineEdit* edit, const QString& text) {
    // A line edit keeps two pixels of margin on each side inside its frame.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    const int width = edit->fontMetrics().horizontalAdvance(text) + 2 * frame + 2 * 2 +
                      margins.left() + margins.right() + 2;
    if (edit->minimumWidth() < width) edit->setMinimumWidth(width);
}

}  // namespace qor::widgets
