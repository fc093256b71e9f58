#include "widgets/string_grid.h"

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <memory>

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
    KeepColumnsFitted(grid);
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

void KeepColumnsFitted(QTableWidget* grid) {
    const auto fitFrame = [grid] {
        const QSize extent = StringGridExtent(grid);
        if (grid->minimumSize() == grid->maximumSize())
            grid->setFixedSize(extent);
        else
            grid->resize(extent);
        // A page that places its grids by hand learns that one has grown.
        grid->updateGeometry();
    };
    // Measuring a text shapes it, which costs more than the rest of a telemetry answer. The
    // numbers change with every answer but keep their shape: the grid fonts give every digit
    // one advance, so a width is remembered under the text with each digit folded to '0'.
    struct Widths {
        QFont font;
        QHash<QString, int> byShape;
    };
    const auto widths = std::make_shared<Widths>();
    const auto widthOf = [grid, widths](const QString& text) {
        if (widths->font != grid->font() || widths->byShape.size() > 4096) {
            widths->font = grid->font();
            widths->byShape.clear();
        }
        QString shape = text;
        for (QChar& ch : shape)
            if (ch >= u'0' && ch <= u'9') ch = u'0';
        if (const auto known = widths->byShape.constFind(shape); known != widths->byShape.cend())
            return *known;
        const int width = CellWidthFor(grid, text);
        widths->byShape.insert(shape, width);
        return width;
    };
    const auto fitItem = [grid, widthOf](const QTableWidgetItem* item) {
        return item && GrowColumn(grid, item->column(), widthOf(item->text()));
    };
    bool grown = false;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) grown |= fitItem(grid->item(r, c));
    if (grown) fitFrame();
    QObject::connect(grid, &QTableWidget::itemChanged, grid,
                     [fitItem, fitFrame](QTableWidgetItem* item) {
                         if (fitItem(item)) fitFrame();
                     });
}

}  // namespace qor::widgets
