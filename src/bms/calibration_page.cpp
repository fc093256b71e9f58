/*
 * Builds the calibration page and moves values between its cells and calibration blocks. It has
 * one voltage grid and two current grids, long and short, of which showForm keeps only one
 * visible. Each value has a read cell and a write cell. In a current grid the write cell is the
 * row below the read row; in the voltage grid they are separate columns. Module reads fill read
 * cells. Fits, file loads, defaults and copies fill write cells, and kbCells collects both back as
 * pairs for the write chain. Marks set by markDiffering stay until clearMarks, which showReadBlock
 * also calls. eventFilter limits the keys the temperature K box accepts.
 */
#include "bms/calibration_page.h"

#include <QAction>
#include <QBoxLayout>
#include <QBrush>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "widgets/captions.h"
#include "widgets/colours.h"
#include "widgets/string_grid.h"

namespace qor::bms {
namespace {

constexpr int kColumnWidth = 110;
// The voltage grid has a caption row, the pack row and 16 cell rows. Loops running while row <
// kVoltageRows therefore touch rows 1..17.
constexpr int kVoltageRows = 18;
constexpr int kVoltageRowHeight = 20;
// The long grid has 21 rows: 1 caption row, plus 6 points × 2 rows, plus K, B, SK and SB × 2 rows.
// The short grid has 15: 1 + 5 × 2 + K and B × 2.
constexpr int kLongGridRows = 21;
constexpr int kLongRowHeight = 18;
constexpr int kShortGridRows = 15;
constexpr int kShortRowHeight = 26;
constexpr QSize kButtonSize{100, 30};

// This text is the default K shown in empty write cells and in the temperature box.
const QString kUnitKText = QString::number(kUnitK);
const QString kZeroText = QStringLiteral("0");

// The cells a user types into: SG_VKB columns 1 and 4 of rows 1..17; every cell past the
// captions of a current grid. Switched on each click, as the cell under the click decides.
void EditOnly(QTableWidget* grid, bool (*editable)(int row, int column)) {
    // Reached with Tab and typed into from the keyboard too, not only by the mouse.
    grid->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(
        grid, &QTableWidget::currentCellChanged, grid, [grid, editable](int row, int column) {
            // Edit triggers are switched on each move of the current cell, so captions and read
            // cells cannot be edited while the grid still takes keyboard focus.
            grid->setEditTriggers(editable(row, column) ? QAbstractItemView::AllEditTriggers
                                                        : QAbstractItemView::NoEditTriggers);
        });
}

bool VoltageCellEditable(int row, int column) {
    return row >= 1 && (column == CalibrationPage::kVoltageMeasured ||
                        column == CalibrationPage::kVoltageWrite);
}

bool CurrentCellEditable(int row, int column) {
    // Every cell below the caption row and right of the caption column can be edited, including
    // the read rows.
    return row >= 1 && column >= 1;
}

QString KText(std::uint16_t k) {
    return QString::number(k);
}

QString BText(std::int64_t b) {
    return QString::number(b);
}

}  // namespace

CalibrationPage::CalibrationPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_Adjust"));

    loadVK_ = new QAction(this);
    widgets::SetText(loadVK_, QOR_TEXT("bms", "载入默认K值(10000)    "));
    loadVK_->setObjectName(QStringLiteral("PM_LoadVK"));
    copyVK_ = new QAction(this);
    widgets::SetText(copyVK_, QOR_TEXT("bms", "上传K赋给下载K    "));
    copyVK_->setObjectName(QStringLiteral("PM_CopyVK"));
    loadCKB_ = new QAction(this);
    widgets::SetText(loadCKB_, QOR_TEXT("bms", "载入默认KB(10000/0)    "));
    loadCKB_->setObjectName(QStringLiteral("PM_LoadCKB"));
    copyCKB_ = new QAction(this);
    widgets::SetText(copyCKB_, QOR_TEXT("bms", "上传KB赋给下载KB    "));
    copyCKB_->setObjectName(QStringLiteral("PM_CopyCKB"));
    compare_ = new QAction(this);
    widgets::SetText(compare_, QOR_TEXT("bms", "与文件对比..."));
    // Its own tip in both languages (the default tip drops "..." but keeps "…").
    widgets::SetToolTip(compare_, QOR_TEXT("bms", "把从模块读取的值与文件对比"));
    compare_->setObjectName(QStringLiteral("PM_CompareKB"));

    vkb_ = new QTableWidget(this);
    vkb_->setObjectName(QStringLiteral("SG_VKB"));
    widgets::StyleStringGrid(vkb_, kColumnWidth, kVoltageRowHeight);
    widgets::FillStringGrid(vkb_, 5, kVoltageRows);
    const TrText headers[] = {QOR_TEXT("bms", "类    型"), QOR_TEXT("bms", "实  测  值"),
                              QOR_TEXT("bms", "采  样  值"), QOR_TEXT("bms", "上传 K 值"),
                              QOR_TEXT("bms", "下载 K 值")};
    for (int c = 0; c < 5; ++c) widgets::SetItemText(vkb_, 0, c, headers[c]);
    // The voltages' rows, named as the read K values' descriptions name them (literals, so
    // .data() ends in zero).
    const auto described = KbDescriptions(KbForm::Long);
    // Rows 1..17 take their captions from the first kVoltageKCount descriptions of the long form,
    // in block order.
    for (std::size_t i = 0; i < kVoltageKCount; ++i)
        widgets::SetItemText(vkb_, static_cast<int>(i) + 1, 0,
                             TrText{described[i].context, described[i].within.data()});
    vkb_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // compare_ is shared by all three grids, so the same action appears in every context menu.
    vkb_->addActions({loadVK_, copyVK_, compare_});
    EditOnly(vkb_, &VoltageCellEditable);

    // Both current grids are built and left visible until the first showForm call.
    ckb_ = makeCurrentGrid("SG_CKB", kLongRows, kLongGridRows, kLongRowHeight);
    ckb1_ = makeCurrentGrid("SG_CKB1", kShortRows, kShortGridRows, kShortRowHeight);

    // The buttons and the temperature K below the voltage grid.
    read_ = makeButton("B_ReadKB", QOR_TEXT("bms", "查询 KB"));
    write_ = makeButton("B_WriteKB", QOR_TEXT("bms", "修改 KB"));
    sampleV_ = makeButton("B_SampleV", QOR_TEXT("bms", "电压采样"));
    calcV_ = makeButton("B_CalcVK", QOR_TEXT("bms", "计算电压K"));
    sampleC_ = makeButton("B_SampleC", QOR_TEXT("bms", "电流采样"));
    calcC_ = makeButton("B_CalcCKB", QOR_TEXT("bms", "计算电流KB"));

    auto* label = new QLabel(this);
    widgets::SetText(label, QOR_TEXT("bms", "               温度 K："));
    label->setObjectName(QStringLiteral("L_TempK"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tempK_ = new QLineEdit(kUnitKText, this);
    tempK_->setObjectName(QStringLiteral("E_TempK"));
    tempK_->setMinimumSize(100, 24);
    // Key presses in the temperature box pass through eventFilter before the box sees them.
    tempK_->installEventFilter(this);

    // The voltage grid with the buttons below it, then the long current grid and the short
    // one beside it; a hidden grid takes no room, so the short grid takes the long one's
    // place once a short answer arrived.
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(12);
    buttons->setVerticalSpacing(10);
    buttons->addWidget(read_, 0, 0);
    buttons->addWidget(write_, 0, 1);
    buttons->addWidget(sampleV_, 0, 2);
    buttons->addWidget(calcV_, 0, 3);
    buttons->addWidget(sampleC_, 1, 2);
    buttons->addWidget(calcC_, 1, 3);
    buttons->addWidget(label, 2, 0, 1, 2);
    buttons->addWidget(tempK_, 2, 2);
    buttons->setColumnStretch(4, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(vkb_);
    left->addSpacing(8);
    left->addLayout(buttons);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left);
    page->addSpacing(16);
    page->addWidget(ckb_, 0, Qt::AlignTop);
    page->addWidget(ckb1_, 0, Qt::AlignTop);
    page->addStretch(1);
}

QPushButton* CalibrationPage::makeButton(const char* name, TrText caption) {
    auto* button = new QPushButton(this);
    widgets::SetText(button, caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(kButtonSize);
    return button;
}

QTableWidget* CalibrationPage::makeCurrentGrid(const char* name, const CurrentRows& rows,
                                               int rowCount, int rowHeight) {
    auto* grid = new QTableWidget(this);
    grid->setObjectName(QString::fromLatin1(name));
    widgets::StyleStringGrid(grid, kColumnWidth, rowHeight);
    widgets::FillStringGrid(grid, 3, rowCount);
    widgets::SetItemText(grid, 0, 0, QOR_TEXT("bms", "类    型"));
    widgets::SetItemText(grid, 0, kChargeColumn, QOR_TEXT("bms", "充电电流"));
    widgets::SetItemText(grid, 0, kDischargeColumn, QOR_TEXT("bms", "放电电流"));
    // Point p uses row 2p-1 for the measured value and row 2p for the sampled value. For example,
    // point 3 uses rows 5 and 6.
    for (int p = 1; p <= rows.points; ++p) {
        widgets::SetItemText(grid, 2 * p - 1, 0, QOR_TEXT("bms", "实测电流%1"),
                             {QString::number(p)});
        widgets::SetItemText(grid, 2 * p, 0, QOR_TEXT("bms", "采样电流%1"), {QString::number(p)});
    }
    const auto caption = [grid](int readRow, const char* what) {
        // A negative read row means the form lacks that value, such as SK and SB in the short
        // form, so no caption is written.
        if (readRow < 0) return;
        widgets::SetItemText(grid, readRow, 0, QOR_TEXT("bms", "上传%1"), {QLatin1String(what)});
        widgets::SetItemText(grid, readRow + 1, 0, QOR_TEXT("bms", "下载%1"),
                             {QLatin1String(what)});
    };
    caption(rows.kRead, "K");
    caption(rows.bRead, "B");
    caption(rows.skRead, "SK");
    caption(rows.sbRead, "SB");
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({loadCKB_, copyCKB_, compare_});
    EditOnly(grid, &CurrentCellEditable);
    return grid;
}

// A missing item yields an empty string, which the parsers treat as "not a number" and replace
// with a default.
QString CalibrationPage::cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void CalibrationPage::setCell(QTableWidget* grid, int row, int column, const QString& text) {
    // Writing to a cell with no item does nothing.
    if (QTableWidgetItem* item = grid->item(row, column)) item->setText(text);
}

void CalibrationPage::showForm(KbForm form) {
    if (form == KbForm::Long) {
        ckb_->show();
        ckb1_->hide();
    } else {
        ckb_->hide();
        ckb1_->show();
    }
}

void CalibrationPage::showReadBlock(const KbBlock& block, KbForm form) {
    // Marks from a previous comparison are cleared, because they described the block this read
    // replaces.
    clearMarks();
    for (std::size_t i = 0; i < kVoltageKCount; ++i)
        setCell(vkb_, static_cast<int>(i) + 1, kVoltageRead, KText(block.voltageK[i]));
    showForm(form);
    QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    for (const auto& [column, values] :
         {std::pair{kChargeColumn, block.charge}, std::pair{kDischargeColumn, block.discharge}}) {
        setCell(grid, rows.kRead, column, KText(values.k));
        setCell(grid, rows.bRead, column, BText(values.b));
        if (rows.skRead < 0) continue;
        setCell(grid, rows.skRead, column, KText(values.sk));
        setCell(grid, rows.sbRead, column, BText(values.sb));
    }
    // Only temperature K 1 has a place on the page.
    tempK_->setText(KText(block.temperatureK[0]));
}

void CalibrationPage::showVoltageSamples(std::int32_t pack,
                                         const std::array<std::uint16_t, 16>& cells) {
    // The pack goes in row 1 and the 16 cell voltages in rows 2..17 of the sampled column.
    setCell(vkb_, 1, kVoltageSampled, QString::number(pack));
    for (std::size_t i = 0; i < cells.size(); ++i)
        setCell(vkb_, static_cast<int>(i) + 2, kVoltageSampled, QString::number(cells[i]));
}

void CalibrationPage::showCurrentSample(KbForm form, int point, std::int32_t current) {
    // The sign of the current picks the column, and 0 counts as charge. For example, -500 at point
    // 2 goes to row 4 of the discharge column.
    setCell(currentGrid(form), 2 * point, current >= 0 ? kChargeColumn : kDischargeColumn,
            QString::number(current));
}

void CalibrationPage::computeVoltageK() {
    // The write cell of each row gets a new K computed from that row's measured, read and sampled
    // cells.
    for (int row = 1; row < kVoltageRows; ++row) {
        setCell(vkb_, row, kVoltageWrite,
                VoltageKText(cell(vkb_, row, kVoltageMeasured), cell(vkb_, row, kVoltageRead),
                             cell(vkb_, row, kVoltageSampled)));
    }
}

std::vector<CalibrationPoint> CalibrationPage::currentPoints(KbForm form, int column) const {
    const QTableWidget* grid = currentGrid(form);
    std::vector<CurrentPointCells> cells;
    for (int p = 1; p <= RowsOf(form).points; ++p)
        cells.push_back({cell(grid, 2 * p - 1, column), cell(grid, 2 * p, column)});
    return CalibrationPoints(cells);
}

void CalibrationPage::showFit(KbForm form, int column, const CurrentFit& fit) {
    QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    // Fit results go into the write rows, one below each read row. SK and SB are written only when
    // the fit produced them and the form has those rows.
    setCell(grid, rows.kRead + 1, column, BText(fit.k));
    setCell(grid, rows.bRead + 1, column, BText(fit.b));
    if (rows.skRead < 0) return;
    if (fit.sk) setCell(grid, rows.skRead + 1, column, BText(*fit.sk));
    if (fit.sb) setCell(grid, rows.sbRead + 1, column, BText(*fit.sb));
}

KbCells CalibrationPage::kbCells(KbForm form) const {
    KbCells cells;
    for (std::size_t i = 0; i < kVoltageKCount; ++i) {
        const int row = static_cast<int>(i) + 1;
        cells.voltageK[i] = {cell(vkb_, row, kVoltageWrite), cell(vkb_, row, kVoltageRead)};
    }
    const QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    // The pair is {write, read}, with the write cell one row below the read row. A missing row
    // gives an empty pair, so the chain falls back to defaults.
    const auto pair = [grid](int readRow, int column) -> KbCellPair {
        if (readRow < 0) return {};
        return {cell(grid, readRow + 1, column), cell(grid, readRow, column)};
    };
    for (const auto& [column, values] :
         {std::pair{kChargeColumn, &cells.charge}, std::pair{kDischargeColumn, &cells.discharge}}) {
        values->k = pair(rows.kRead, column);
        values->b = pair(rows.bRead, column);
        values->sk = pair(rows.skRead, column);
        values->sb = pair(rows.sbRead, column);
    }
    cells.temperatureK = tempK_->text();
    return cells;
}

// A loaded block fills only the write cells and the temperature box. The read cells keep the
// module's values.
void CalibrationPage::showLoadedBlock(const KbBlock& block, KbForm form) {
    for (std::size_t i = 0; i < kVoltageKCount; ++i)
        setCell(vkb_, static_cast<int>(i) + 1, kVoltageWrite, KText(block.voltageK[i]));
    QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    for (const auto& [column, values] :
         {std::pair{kChargeColumn, block.charge}, std::pair{kDischargeColumn, block.discharge}}) {
        setCell(grid, rows.kRead + 1, column, KText(values.k));
        setCell(grid, rows.bRead + 1, column, BText(values.b));
        if (rows.skRead < 0) continue;
        setCell(grid, rows.skRead + 1, column, KText(values.sk));
        setCell(grid, rows.sbRead + 1, column, BText(values.sb));
    }
    tempK_->setText(KText(block.temperatureK[0]));
}

void CalibrationPage::prefillMeasuredCurrents(const CurrentPointDefaults& defaults) {
    // Measured current rows are 1, 3, 5 and so on. The long grid is always filled; the short grid
    // is filled only when both short arrays exist, and otherwise keeps its cells.
    for (std::size_t i = 0; i < kLongPointCount; ++i) {
        const int row = 2 * static_cast<int>(i) + 1;
        setCell(ckb_, row, kChargeColumn, QString::number(defaults.charge[i]));
        setCell(ckb_, row, kDischargeColumn, QString::number(defaults.discharge[i]));
    }
    if (!defaults.shortCharge || !defaults.shortDischarge) return;
    for (std::size_t i = 0; i < kShortPointCount; ++i) {
        const int row = 2 * static_cast<int>(i) + 1;
        setCell(ckb1_, row, kChargeColumn, QString::number((*defaults.shortCharge)[i]));
        setCell(ckb1_, row, kDischargeColumn, QString::number((*defaults.shortDischarge)[i]));
    }
}

void CalibrationPage::loadDefaultVoltageK() {
    // The voltage write column of rows 1..17 is set to kUnitK.
    for (int row = 1; row < kVoltageRows; ++row) setCell(vkb_, row, kVoltageWrite, kUnitKText);
}

void CalibrationPage::copyReadVoltageK() {
    for (int row = 1; row < kVoltageRows; ++row)
        setCell(vkb_, row, kVoltageWrite, cell(vkb_, row, kVoltageRead));
}

void CalibrationPage::loadDefaultCurrentKb(KbForm form) {
    QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    for (const int column : {kChargeColumn, kDischargeColumn}) {
        setCell(grid, rows.kRead + 1, column, kUnitKText);
        setCell(grid, rows.bRead + 1, column, kZeroText);
        if (rows.skRead < 0) continue;
        setCell(grid, rows.skRead + 1, column, kUnitKText);
        setCell(grid, rows.sbRead + 1, column, kZeroText);
    }
}

void CalibrationPage::copyReadCurrentKb(KbForm form) {
    QTableWidget* grid = currentGrid(form);
    const CurrentRows& rows = RowsOf(form);
    for (const int column : {kChargeColumn, kDischargeColumn}) {
        // Each read row's text is copied to the write row directly below it. Rows missing from the
        // form are skipped.
        for (const int readRow : {rows.kRead, rows.bRead, rows.skRead, rows.sbRead}) {
            if (readRow < 0) continue;
            setCell(grid, readRow + 1, column, cell(grid, readRow, column));
        }
    }
}

void CalibrationPage::markDiffering(KbForm form, std::span<const std::string_view> keys) {
    clearMarks();
    const QBrush mark(widgets::kDifferingColour);
    const auto markCell = [&mark](QTableWidget* grid, int row, int column) {
        if (QTableWidgetItem* item = grid->item(row, column)) item->setBackground(mark);
    };
    const CurrentRows& rows = RowsOf(form);
    const auto described = KbDescriptions(form);
    // The descriptions are walked in block order. The first kVoltageKCount entries are the voltage
    // Ks, which map to rows 1..17 of the read column.
    for (std::size_t i = 0; i < described.size(); ++i) {
        const std::string_view key = described[i].key;
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
        if (i < kVoltageKCount) {
            markCell(vkb_, static_cast<int>(i) + 1, kVoltageRead);
        } else if (key.starts_with("Temp")) {
            QPalette palette = tempK_->palette();
            palette.setColor(QPalette::Base, widgets::kDifferingColour);
            tempK_->setPalette(palette);
            tempKMarked_ = true;
        } else {
            // ChargeK, DischargeB, ChargeSK ...: the column by the direction, the row by the rest.
            const bool charge = key.starts_with("Charge");
            // "Charge" is 6 characters and "Discharge" is 9. For example, "DischargeSB" leaves
            // "SB" and maps to sbRead in the discharge column.
            const std::string_view what = key.substr(charge ? 6 : 9);
            const int row = what == "K"    ? rows.kRead
                            : what == "B"  ? rows.bRead
                            : what == "SK" ? rows.skRead
                                           : rows.sbRead;
            // A key whose row the form lacks maps to -1 and is not marked.
            if (row >= 0)
                markCell(currentGrid(form), row, charge ? kChargeColumn : kDischargeColumn);
        }
    }
}

void CalibrationPage::clearMarks() {
    for (QTableWidget* grid : {vkb_, ckb_, ckb1_})
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (QTableWidgetItem* item = grid->item(row, column)) item->setBackground(QBrush());
    // The default palette is restored only after a mark, so a palette set elsewhere is otherwise
    // kept.
    if (tempKMarked_) tempK_->setPalette(QPalette());
    tempKMarked_ = false;
}

bool CalibrationPage::isMarked(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // Any brush with a style counts as a mark. clearMarks sets an empty QBrush, whose style is
    // NoBrush.
    return item && item->background().style() != Qt::NoBrush;
}

bool CalibrationPage::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses aimed at the temperature box are examined. Everything else passes to
    // QWidget.
    if (watched == tempK_ && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that type nothing (arrows, delete) pass; of the typed ones only digits, the
        // decimal point and the minus sign (backspace and return carry no printable text).
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')) {
                // Returning true swallows the key. The signal lets the feature show the message in
                // a dialog.
                emit nonDigitRefused(widgets::Tr("bms", kNonDigitText));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qor::bms
