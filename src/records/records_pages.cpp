/*
 * Builds the record pages and the recent-records dialog as plain views. A RecordPage takes
 * ownership of its model, puts a row of named buttons above a grid whose first column stays in
 * place, and keeps the columns wide enough for the captions and for every row as it arrives or
 * changes. When the language changes, the page makes the model report fresh captions and cell
 * texts, and those reports refit the columns. The buttons are found again by name through
 * button(). RecentRecordsDialog only lays out its count field and confirm button; both are reached
 * through its accessors.
 */
#include "records/records_pages.h"

#include "widgets/captions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/frozen_column_view.h"
#include "widgets/string_grid.h"

namespace qor::records {

namespace {

// Grid rows and the caption bar are sized from this height; the caption bar gets 2 pixels more.
constexpr int kRowHeight = 19;
constexpr int kDefaultWidth = 64;

}  // namespace

RecordPage::RecordPage(const QString& objectName, const QString& gridName, RecordGridModel* model,
                       std::span<const int> columnWidths, std::span<const PageButton> buttons,
                       QWidget* parent)
    : QWidget(parent), model_(model) {
    // Kept as a FrozenColumnView so its frozenColumn() can be styled with it; grid_ stores it only
    // as a QTableView.
    auto* grid = new widgets::FrozenColumnView(this);
    grid_ = grid;
    setObjectName(objectName);
    // The page becomes the model's Qt parent, so the model is deleted with the page.
    model_->setParent(this);

    auto* buttonRow = new QHBoxLayout;
    for (const PageButton& b : buttons) {
        auto* button = new QPushButton(this);
        widgets::SetText(button, b.caption);
        button->setObjectName(QString::fromLatin1(b.name));
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);

    grid_->setObjectName(gridName);
    grid_->setModel(model_);
    // Row 0 of the grid is fixed: the captions stay in view while the records scroll; so is
    // column 0, the record number, while the other columns scroll sideways.
    for (QTableView* view : {static_cast<QTableView*>(grid_), grid->frozenColumn()}) {
        // Both the main view and the frozen first column get the same style and caption bar, so
        // their rows and captions line up.
        widgets::StyleStringGrid(view, kDefaultWidth, kRowHeight);
        QHeaderView* captions = view->horizontalHeader();
        captions->setVisible(true);
        captions->setDefaultAlignment(Qt::AlignCenter);
        captions->setFixedHeight(kRowHeight + 2);
    }
    // A span shorter than the model's column count leaves the remaining columns at the default
    // width set by StyleStringGrid.
    for (std::size_t c = 0; c < columnWidths.size(); ++c)
        grid_->setColumnWidth(static_cast<int>(c), columnWidths[c]);

    // The widths above are minimums: a column grows to show its caption and every cell of the
    // rows as they arrive (a record time, a long alarm type) whole, in either language.
    const auto fitRows = [this](int first, int last) {
        // Only rows first..last are measured, in every column: rowsInserted(5, 7) measures rows 5
        // to 7. Earlier rows were measured when they came in.
        for (int c = 0; c < model_->columnCount(); ++c) {
            int width = 0;
            for (int r = first; r <= last; ++r)
                width = std::max(width, widgets::CellWidthFor(
                                            grid_, model_->data(model_->index(r, c)).toString()));
            widgets::GrowColumn(grid_, c, width);
        }
    };
    // Changed cells, such as texts redrawn in the other language, refit their rows' columns.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [fitRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                fitRows(topLeft.row(), bottomRight.row());
            });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [fitRows](const QModelIndex&, int first, int last) { fitRows(first, last); });
    // Vertical header changes are ignored; only the column captions set widths.
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation != Qt::Horizontal) return;
                for (int c = first; c <= last; ++c)
                    widgets::GrowColumn(
                        grid_, c,
                        widgets::HeaderWidthFor(grid_,
                                                model_->headerData(c, Qt::Horizontal).toString()));
            });
    // Fits the captions once at construction, because no headerDataChanged is sent before the
    // first change of language.
    for (int c = 0; c < model_->columnCount(); ++c)
        widgets::GrowColumn(
            grid_, c,
            widgets::HeaderWidthFor(grid_, model_->headerData(c, Qt::Horizontal).toString()));

    // The captions and the mode and status texts of the cells follow the language.
    widgets::BindCaption(this, QStringLiteral("header"), [this] {
        // The model is made to announce its own change, so the views repaint and the connections
        // above refit the columns. With no columns, index(0, 0) would be invalid, so nothing is
        // sent; with no rows, only the captions are refreshed.
        const int columns = model_->columnCount();
        if (columns <= 0) return;
        emit model_->headerDataChanged(Qt::Horizontal, 0, columns - 1);
        if (const int rows = model_->rowCount(); rows > 0)
            emit model_->dataChanged(model_->index(0, 0), model_->index(rows - 1, columns - 1),
                                     {Qt::DisplayRole});
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttonRow);
    layout->addWidget(grid_, 1);
}

// Finds a button by the Latin-1 object name given in its PageButton; returns null when no child
// button has that name.
QPushButton* RecordPage::button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// The confirm button is not connected here; the code that owns the dialog connects it through
// confirmButton() and reads countEdit().
RecentRecordsDialog::RecentRecordsDialog(QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)), ok_(new QPushButton(this)) {
    setObjectName(QStringLiteral("TGetHisSet"));
    widgets::SetText(ok_, QOR_TEXT("records", "确认"));
    widgets::SetWindowTitle(this, QOR_TEXT("records", "读取部分记录设置"));
    // Modal, so the rest of the window is blocked until the dialog closes.
    setModal(true);
    edit_->setObjectName(QStringLiteral("GetHisSetNum"));
    ok_->setObjectName(QStringLiteral("GetHis1"));
    auto* row = new QHBoxLayout;
    auto* before = new QLabel(this);
    widgets::SetText(before, QOR_TEXT("records", "获取最近"));
    auto* after = new QLabel(this);
    widgets::SetText(after, QOR_TEXT("records", "条记录"));
    row->addWidget(before);
    row->addWidget(edit_);
    row->addWidget(after);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok_, 0, Qt::AlignCenter);
}

}  // namespace qor::records
