#include "telemetry/auto_query_page.h"

#include "widgets/captions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

#include "telemetry/auto_query_model.h"
#include "telemetry/telemetry_fields.h"
#include "widgets/string_grid.h"

namespace qor::telemetry {
namespace {

constexpr int kRowHeight = 19;
constexpr int kTitleWidth = 126;
constexpr int kSampleWidth = 65;
constexpr int kMargin = 8;

}  // namespace

AutoQueryPage::AutoQueryPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_AutoQuery"));

    titleGrid_ = new QTableWidget(this);
    titleGrid_->setObjectName(QStringLiteral("SG_AutoQueryTitle"));
    widgets::StyleStringGrid(titleGrid_, kTitleWidth, kRowHeight);
    widgets::FillStringGrid(titleGrid_, 1, AutoQueryModel::kRows);
    titleGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    widgets::SetItemText(titleGrid_, 0, 0, QOR_TEXT("telemetry", "序    号"));
    // Rows 1..27 carry the captions of PACK, BATT, V1..V16, I and T1..T8.
    const auto fields = TelemetryFields();
    for (int row = 1; row <= 27; ++row) {
        // The field captions are literals marked in the "telemetry" context.
        const std::string_view caption = fields[static_cast<std::size_t>(row - 1)].caption;
        widgets::SetItemText(titleGrid_, row, 0, TrText{"telemetry", caption.data()});
    }
    widgets::SetItemText(titleGrid_, AutoQueryModel::kRows - 1, 0, QOR_TEXT("telemetry", "容量"));

    model_ = new AutoQueryModel(this);
    window_ = new AutoQueryWindowModel(*model_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("SG_AutoQuery"));
    grid_->setModel(window_);
    widgets::StyleStringGrid(grid_, kSampleWidth, kRowHeight);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->viewport()->installEventFilter(this);
    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setObjectName(QStringLiteral("SG_AutoQueryScroll"));
    scrollBar_->setSingleStep(1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int) { syncWindow(); });

    countLabel_ = new QLabel(this);
    widgets::SetText(countLabel_, QOR_TEXT("telemetry", "      读取条数："));
    countLabel_->hide();
    countEdit_ = new QLineEdit(QStringLiteral("100"), this);
    countEdit_->setObjectName(QStringLiteral("E_AutoSaveClear"));
    countEdit_->installEventFilter(this);
    countEdit_->hide();
    autoSaveBox_ = new QCheckBox(this);
    widgets::SetText(autoSaveBox_, QOR_TEXT("telemetry", " 自动保存并清空"));
    autoSaveBox_->setObjectName(QStringLiteral("CB_AutoSaveClear"));
    autoSaveBox_->hide();

    // The captions, and beside them the samples with their scroll bar below; the samples take
    // the width a larger window gives, at least 15 columns.
    grid_->setFixedHeight(titleGrid_->height());
    grid_->setMinimumWidth(kSampleWidth + 2 * grid_->frameWidth());
    grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The page asks for 15 sample columns beside the captions.
    setMinimumWidth(kMargin * 3 + titleGrid_->width() + 15 * kSampleWidth +
                    2 * grid_->frameWidth());
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setHorizontalSpacing(kMargin);
    layout->setVerticalSpacing(0);
    layout->addWidget(titleGrid_, 0, 0, Qt::AlignTop);
    layout->addWidget(grid_, 0, 1);
    layout->addWidget(scrollBar_, 1, 1);
    auto* saving = new QHBoxLayout;
    saving->setContentsMargins(0, kMargin, 0, 0);
    saving->addWidget(countLabel_);
    saving->addWidget(countEdit_);
    saving->addWidget(autoSaveBox_);
    saving->addStretch(1);
    layout->addLayout(saving, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(1, 1);
    syncWindow();
}

int AutoQueryPage::fullyVisibleColumns() const {
    return std::max(1, grid_->viewport()->width() / kSampleWidth);
}

int AutoQueryPage::firstShownColumn() const {
    return window_->firstColumn();
}

void AutoQueryPage::syncWindow() {
    const int visible = fullyVisibleColumns();
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setPageStep(visible);
    scrollBar_->setRange(0, std::max(0, model_->columnCount() - visible));
    // One more column than fits shows the partly visible one at the right edge.
    window_->setWindow(scrollBar_->value(), visible + 1);
}

void AutoQueryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncWindow();
}

void AutoQueryPage::addSample(const ModuleTelemetry& t, std::uint32_t socHealth) {
    const int column = model_->appendSample(t, socHealth);
    {
        const QSignalBlocker block(scrollBar_);
        scrollBar_->setRange(0, std::max(0, model_->columnCount() - fullyVisibleColumns()));
        // The right end, unless the spare columns there would push the newest one out of a
        // narrow grid on the left: then the newest column is the first one shown.
        scrollBar_->setValue(std::min(scrollBar_->maximum(), column));
    }
    syncWindow();
    window_->refreshColumn(column);
}

bool AutoQueryPage::eventFilter(QObject* watched, QEvent* event) {
    // The grid itself never scrolls sideways; the wheel moves the window instead.
    if (watched == grid_->viewport() && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(scrollBar_, event);
        return true;
    }
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) syncWindow();
    if (watched == countEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Editing keys (backspace, arrows) carry no printable text and pass.
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(text.at(0) >= u'0' && text.at(0) <= u'9')) {
            emit nonDigitRefused(widgets::Tr("telemetry", kDigitsOnlyText));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qor::telemetry
