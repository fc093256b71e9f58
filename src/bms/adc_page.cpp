/*
 * Builds the page's three count grids, the read and periodic-reading controls and the timer, and
 * keeps pointers to them so a controller can connect to them. Each grid takes its size and
 * captions from AdcGridCaptions. Each count reaches its cell through the AdcCells table, so
 * showCounts and cellTexts walk the same 27 cells in answer order. The page sends nothing itself:
 * it only creates the timer, and its user starts and stops it.
 */
#include "bms/adc_page.h"

#include "widgets/captions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/string_grid.h"

namespace qor::bms {
namespace {

constexpr int kRowHeight = 24;
constexpr int kVoltageColumnWidth = 96;
constexpr int kCurrentColumnWidth = 110;
constexpr int kTemperatureColumnWidth = 96;

}  // namespace

// Every child is created with the page as parent or placed in its layout, so the page owns all of
// them and deletes them with itself.
AdcPage::AdcPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_TADC"));

    auto* column = new QVBoxLayout(this);
    column->addWidget(makeGrid(AdcGrid::Voltage, "SG_VADC", kVoltageColumnWidth), 0, Qt::AlignLeft);
    auto* lower = new QHBoxLayout;
    lower->addWidget(makeGrid(AdcGrid::Current, "SG_CADC", kCurrentColumnWidth), 0, Qt::AlignTop);
    lower->addWidget(makeGrid(AdcGrid::Temperature, "SG_TADC", kTemperatureColumnWidth), 0,
                     Qt::AlignTop);
    lower->addStretch(1);
    column->addLayout(lower);

    auto* controls = new QHBoxLayout;
    read_ = new QPushButton(this);
    widgets::SetText(read_, QOR_TEXT("bms", "查询ADC"));
    read_->setObjectName(QStringLiteral("B_ReadADC"));
    autoRead_ = new QCheckBox(this);
    widgets::SetText(autoRead_, QOR_TEXT("bms", "自动查询"));
    autoRead_->setObjectName(QStringLiteral("CB_AutoReadADC"));
    auto* periodLabel = new QLabel(this);
    widgets::SetText(periodLabel, QOR_TEXT("bms", "周期设置："));
    // Starts at one second: AdcReadIntervalMs turns "1" into 1000 ms.
    interval_ = new QLineEdit(QStringLiteral("1"), this);
    interval_->setObjectName(QStringLiteral("CB_AutoReadADCInterval"));
    interval_->setMaximumWidth(60);
    auto* unit = new QLabel(this);
    widgets::SetText(unit, QOR_TEXT("bms", "【S】"));
    controls->addWidget(read_);
    controls->addSpacing(24);
    controls->addWidget(autoRead_);
    controls->addWidget(periodLabel);
    controls->addWidget(interval_);
    controls->addWidget(unit);
    controls->addStretch(1);
    column->addLayout(controls);
    column->addStretch(1);

    // Parented to the page, so it goes with it; it stays stopped until the periodic reading starts
    // it.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer2"));
}

QTableWidget* AdcPage::makeGrid(AdcGrid which, const char* name, int columnWidth) {
    const AdcGridLayout layout = AdcGridCaptions(which);
    auto* grid = new QTableWidget(this);
    grid->setObjectName(QString::fromLatin1(name));
    widgets::StyleStringGrid(grid, columnWidth, kRowHeight);
    widgets::FillStringGrid(grid, layout.columns, layout.rows);
    // The caption cells follow the language; the value cells (no caption) are left alone.
    widgets::BindCaption(grid, QStringLiteral("captions"), [grid, which] {
        // The captions are built again here, not taken from the earlier layout, because
        // AdcGridCaptions translates them on each call; only cells with a caption are written, so
        // the counts in the value cells survive a language change.
        const AdcGridLayout captions = AdcGridCaptions(which);
        for (int r = 0; r < captions.rows; ++r) {
            for (int c = 0; c < captions.columns; ++c) {
                const QString& text =
                    captions.captions[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                if (text.isEmpty()) continue;
                grid->item(r, c)->setText(text);
                widgets::FitCaptionCell(grid, r, c);
            }
        }
    });
    // Every value is a 16-bit count.
    for (const AdcCell& cell : AdcCells())
        if (cell.grid == which)
            widgets::ReserveColumn(
                grid, cell.column,
                QString::fromUtf8(protocol::WidestDecimal(protocol::FieldType::U16)));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Indexed by the enum's value (Voltage 0, Current 1, Temperature 2), which grid() relies on;
    // until a grid is made, its slot holds null.
    grids_[static_cast<std::size_t>(which)] = grid;
    return grid;
}

QTableWidget* AdcPage::grid(AdcGrid which) const {
    return grids_[static_cast<std::size_t>(which)];
}

// Count k goes to cell k of AdcCells: count 9 lands in the voltage grid at row 3, column 2, and
// count 17 in the current grid at row 1, column 1.
void AdcPage::showCounts(const AdcCounts& counts) {
    const auto& cells = AdcCells();
    for (std::size_t k = 0; k < kAdcCount; ++k)
        grid(cells[k].grid)
            ->item(cells[k].row, cells[k].column)
            ->setText(QString::number(counts[k]));
}

// Reads back the same cells in the same order as showCounts writes them, so a log line matches the
// grids as shown.
std::array<QString, kAdcCount> AdcPage::cellTexts() const {
    std::array<QString, kAdcCount> texts;
    const auto& cells = AdcCells();
    for (std::size_t k = 0; k < kAdcCount; ++k)
        texts[k] = grid(cells[k].grid)->item(cells[k].row, cells[k].column)->text();
    return texts;
}

}  // namespace qor::bms
