/*
 * Builds the parameter page and copies values between the parameter set and its cells. Each
 * parameter has one value cell in the hidden full grid. When its group is listed in kGroupGrids,
 * it also has one row in that group's grid. groups_ holds those grids in kGroupGrids order, and
 * groupGrid relies on that order. Saves read only the full grid; comparison marks are cell
 * backgrounds that clearMarks resets.
 */
#include "bms/parameter_page.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "widgets/captions.h"
#include "widgets/colours.h"
#include "widgets/string_grid.h"

namespace qor::bms {
namespace {

// 24 rows of two parameters each make the 48 value cells of the full grid.
constexpr int kFullRows = 24;
constexpr int kFullRowHeight = 21;
// Per column: caption, value, unit, then the same three again; the first width also goes to
// StyleStringGrid as the grid's default.
constexpr int kFullWidths[6] = {230, 150, 100, 230, 150, 100};
constexpr int kGroupColumnWidth = 120;
constexpr int kGroupRowHeight = 18;

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The unit in brackets after `lead`, following the language.
void SetUnitCell(QTableWidget* grid, int row, int column, ParameterUnit unit,
                 const QString& lead = {}) {
    // The format puts the lead text before the unit's text in 【】; a group grid passes 13 blanks as
    // the lead, the full grid none.
    widgets::SetItemText(grid, row, column, QOR_TEXT("bms", "%1【%2】"),
                         {lead, Text(UnitText(unit))});
}

// A caption of the parameter tables (literals marked in the "bms" context).
TrText CoreText(std::string_view literal) {
    // The literal is kept as it is and paired with the "bms" context, so captions are looked up
    // where they were marked.
    return {"bms", literal.data()};
}

// Only value cells are edited: column 1 of a group grid, columns 1 and 4 of the full grid.
void EditOnlyValueColumns(QTableWidget* grid, std::initializer_list<int> valueColumns) {
    // Reached with Tab and typed into from the keyboard too, not only by the mouse.
    grid->setFocusPolicy(Qt::StrongFocus);
    // The column list is copied into a vector because an initializer_list's array ends with this
    // call. On each move of the current cell, edit triggers are all on for a value column and off
    // elsewhere: moving to column 0 disables typing, and moving to column 1 enables it.
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid,
                     [grid, valueColumns = std::vector<int>(valueColumns)](int, int column) {
                         const bool value = std::find(valueColumns.begin(), valueColumns.end(),
                                                      column) != valueColumns.end();
                         grid->setEditTriggers(value ? QAbstractItemView::AllEditTriggers
                                                     : QAbstractItemView::NoEditTriggers);
                     });
}

}  // namespace

ParameterPage::ParameterPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_TBMS"));

    // The three actions are created once and added to every grid's context menu, so every
    // right-click shows the same menu and triggers the same handlers.
    loadDefaults_ = new QAction(this);
    widgets::SetText(loadDefaults_, QOR_TEXT("bms", "导入BMS初始参数    "));
    loadDefaults_->setObjectName(QStringLiteral("PM_LoadBMS"));
    clear_ = new QAction(this);
    widgets::SetText(clear_, QOR_TEXT("bms", "清除所有BMS参数    "));
    clear_->setObjectName(QStringLiteral("PM_ClearBMS"));
    compare_ = new QAction(this);
    widgets::SetText(compare_, QOR_TEXT("bms", "与文件对比..."));
    // Its own tip in both languages (the default tip drops "..." but keeps "…").
    widgets::SetToolTip(compare_, QOR_TEXT("bms", "把从模块读取的值与文件对比"));
    compare_->setObjectName(QStringLiteral("PM_CompareBMS"));

    // The full grid stores the whole set and is never shown.
    full_ = new QTableWidget(this);
    full_->setObjectName(QStringLiteral("SG_TBMS"));
    widgets::StyleStringGrid(full_, kFullWidths[0], kFullRowHeight);
    widgets::FillStringGrid(full_, 6, kFullRows);
    for (int c = 0; c < 6; ++c) full_->setColumnWidth(c, kFullWidths[c]);
    // Each parameter's caption sits just left of its value cell and its unit just right of it, so
    // value columns 1 and 4 put captions in 0 and 3 and units in 2 and 5.
    for (const BmsParameter& p : kBmsParameterSet) {
        const int row = p.full.row;
        const int valueColumn = p.full.column;
        widgets::SetItemText(full_, row, valueColumn - 1, CoreText(p.caption));
        SetUnitCell(full_, row, valueColumn + 1, p.unit);
        widgets::ReserveColumn(full_, valueColumn,
                               QString::fromUtf8(protocol::WidestDecimal(p.type)));
    }
    full_->setContextMenuPolicy(Qt::ActionsContextMenu);
    full_->addActions({loadDefaults_, clear_, compare_});
    EditOnlyValueColumns(full_, {1, 4});
    full_->hide();

    auto* column = new QVBoxLayout(this);
    // The group boxes in table order, each below the others of the column that holds the
    // fewest grid rows so far: three columns fit beside each other from 1280 px up, in
    // either language, and the page stays short.
    constexpr int kBoxColumns = 3;
    auto* boxes = new QHBoxLayout;
    std::array<QVBoxLayout*, kBoxColumns> stacks{};
    std::array<int, kBoxColumns> rowsIn{};
    for (QVBoxLayout*& stack : stacks) {
        stack = new QVBoxLayout;
        boxes->addLayout(stack);
    }
    // The trailing stretch keeps the three columns packed to the left; the stretches added to each
    // column later keep the boxes at the top.
    boxes->addStretch(1);
    // Worked placement: with boxes of 5, 3, 4 and 2 rows the totals go (5,0,0), (5,3,0), (5,3,4),
    // then the fourth box joins the second column for (5,5,4). min_element takes the first of
    // equal totals, so ties go left.
    for (std::size_t i = 0; i < kGroupGrids.size(); ++i) {
        const GroupGridInfo& info = kGroupGrids[i];
        auto* box = new QGroupBox(this);
        widgets::SetText(box, CoreText(info.boxCaption));
        // The box's name is the grid's object name without its first three characters, followed by
        // "Box".
        box->setObjectName(Text(info.objectName).mid(3) + QStringLiteral("Box"));
        auto* boxLayout = new QVBoxLayout(box);
        // groups_[i] belongs to kGroupGrids[i]; groupGrid depends on that pairing.
        groups_[i] = makeGroupGrid(info);
        boxLayout->addWidget(groups_[i]);
        const auto shortest = static_cast<std::size_t>(
            std::min_element(rowsIn.begin(), rowsIn.end()) - rowsIn.begin());
        stacks[shortest]->addWidget(box);
        rowsIn[shortest] += info.rows;
    }
    for (QVBoxLayout* stack : stacks) stack->addStretch(1);
    column->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    read_ = new QPushButton(this);
    widgets::SetText(read_, QOR_TEXT("bms", "查    询"));
    read_->setObjectName(QStringLiteral("B_ReadBMS"));
    buttons->addWidget(read_);
    // Controls without effect: the write button and the parallel-module group stay hidden.
    auto* write = new QPushButton(this);
    widgets::SetText(write, QOR_TEXT("bms", "修    改"));
    write->setObjectName(QStringLiteral("B_WriteBMS"));
    write->hide();
    buttons->addWidget(write);
    auto* parallel = new QGroupBox(this);
    widgets::SetText(parallel, QOR_TEXT("bms", "并联单模块设置"));
    parallel->setObjectName(QStringLiteral("GB_SingleModule"));
    auto* parallelLayout = new QHBoxLayout(parallel);
    auto* module = new QComboBox(parallel);
    module->setObjectName(QStringLiteral("TBMS_SerilNum"));
    parallelLayout->addWidget(module);
    for (const auto& [name, caption] :
         {std::pair{"SingleModule_Get", QOR_TEXT("bms", "单模块查询")},
          std::pair{"SingleModule_Set", QOR_TEXT("bms", "单模块修改")}}) {
        auto* button = new QPushButton(parallel);
        widgets::SetText(button, caption);
        button->setObjectName(QString::fromLatin1(name));
        parallelLayout->addWidget(button);
    }
    parallel->hide();
    buttons->addWidget(parallel);
    auto* all = new QPushButton(this);
    widgets::SetText(all, QOR_TEXT("bms", "更改所有模块参数"));
    all->setObjectName(QStringLiteral("AllModule_Set"));
    all->hide();
    buttons->addWidget(all);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // A hidden widget takes no space in a Qt layout, so the full grid sits last without showing.
    column->addWidget(full_);
}

// Three columns (caption, value, unit) with as many rows as the group declares. Only parameters of
// this group fill captions, but every row gets the group's unit.
QTableWidget* ParameterPage::makeGroupGrid(const GroupGridInfo& info) {
    auto* grid = new QTableWidget(this);
    grid->setObjectName(Text(info.objectName));
    widgets::StyleStringGrid(grid, kGroupColumnWidth, kGroupRowHeight);
    widgets::FillStringGrid(grid, 3, info.rows);
    for (const BmsParameter& p : kBmsParameterSet) {
        if (p.group != info.grid) continue;
        widgets::SetItemText(grid, p.groupRow, 0, CoreText(p.groupCaption));
        // Room for the widest value of the parameter's wire type.
        widgets::ReserveColumn(grid, 1, QString::fromUtf8(protocol::WidestDecimal(p.type)));
    }
    // The unit cells: 13 blanks, then the unit in brackets.
    for (int row = 0; row < info.rows; ++row)
        SetUnitCell(grid, row, 2, info.unit, QString(13, u' '));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({loadDefaults_, clear_, compare_});
    EditOnlyValueColumns(grid, {1});
    return grid;
}

void ParameterPage::setCell(QTableWidget* grid, int row, int column, const QString& text) {
    // QTableWidget::item gives null for an empty or out-of-range cell, which is then skipped
    // rather than created.
    if (QTableWidgetItem* item = grid->item(row, column)) item->setText(text);
}

QTableWidget* ParameterPage::groupGrid(GroupGrid grid) const {
    // Returns nullptr when the table has no entry for grid; callers then touch only the full grid.
    for (std::size_t i = 0; i < kGroupGrids.size(); ++i)
        if (kGroupGrids[i].grid == grid) return groups_[i];
    return nullptr;
}

// Number n goes from values[n − 1] into both cells as decimal text, so -5 becomes "-5".
void ParameterPage::showValues(const ParameterValues& values) {
    for (const BmsParameter& p : kBmsParameterSet) {
        const QString text = QString::number(values[p.number - 1]);
        setCell(full_, p.full.row, p.full.column, text);
        if (QTableWidget* grid = groupGrid(p.group)) setCell(grid, p.groupRow, 1, text);
    }
}

void ParameterPage::showFullGridValues(const ParameterValues& values) {
    for (const BmsParameter& p : kBmsParameterSet)
        setCell(full_, p.full.row, p.full.column, QString::number(values[p.number - 1]));
}

void ParameterPage::clearValues() {
    // Every row of value columns 1 and 4 is emptied, including rows that hold no parameter; then
    // column 1 of each group grid is emptied over all its rows.
    for (int row = 0; row < kFullRows; ++row) {
        setCell(full_, row, 1, QString());
        setCell(full_, row, 4, QString());
    }
    for (QTableWidget* grid : groups_)
        for (int row = 0; row < grid->rowCount(); ++row) setCell(grid, row, 1, QString());
}

void ParameterPage::markDiffering(std::span<const std::size_t> indexes) {
    // Old marks go first, so the cells show only this comparison.
    clearMarks();
    const QBrush mark(widgets::kDifferingColour);
    for (const std::size_t i : indexes) {
        // Indexes at or past kParameterCount are ignored; index i names the i-th entry of
        // kBmsParameterSet.
        if (i >= kParameterCount) continue;
        const BmsParameter& p = kBmsParameterSet[i];
        if (QTableWidgetItem* item = full_->item(p.full.row, p.full.column))
            item->setBackground(mark);
        if (QTableWidget* grid = groupGrid(p.group))
            if (QTableWidgetItem* item = grid->item(p.groupRow, 1)) item->setBackground(mark);
    }
}

void ParameterPage::clearMarks() {
    // A default QBrush has style Qt::NoBrush, which isMarked reads as unmarked.
    for (const BmsParameter& p : kBmsParameterSet) {
        if (QTableWidgetItem* item = full_->item(p.full.row, p.full.column))
            item->setBackground(QBrush());
        if (QTableWidget* grid = groupGrid(p.group))
            if (QTableWidgetItem* item = grid->item(p.groupRow, 1)) item->setBackground(QBrush());
    }
}

bool ParameterPage::isMarked(std::size_t index) const {
    const BmsParameter& p = kBmsParameterSet[index];
    const QTableWidgetItem* item = full_->item(p.full.row, p.full.column);
    // Only the full-grid cell decides; a missing item counts as unmarked.
    return item && item->background().style() != Qt::NoBrush;
}

std::array<QString, kParameterCount> ParameterPage::fullGridTexts() const {
    std::array<QString, kParameterCount> texts;
    for (const BmsParameter& p : kBmsParameterSet) {
        const QTableWidgetItem* item = full_->item(p.full.row, p.full.column);
        // A parameter without an item yields an empty text, which then goes to the strict read
        // like any other.
        texts[p.number - 1] = item ? item->text() : QString();
    }
    return texts;
}

}  // namespace qor::bms
