#include "telemetry/auto_query_page.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include "telemetry/auto_query_model.h"
#include "telemetry/string_grid.h"
#include "telemetry/telemetry_fields.h"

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
    StyleStringGrid(titleGrid_, kTitleWidth, kRowHeight);
    FillStringGrid(titleGrid_, 1, AutoQueryModel::kRows);
    titleGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleGrid_->item(0, 0)->setText(QStringLiteral("序    号"));
    // Rows 1..27 carry the captions of PACK, BATT, V1..V16, I and T1..T8.
    const auto fields = TelemetryFields();
    for (int row = 1; row <= 27; ++row) {
        const std::string_view caption = fields[static_cast<std::size_t>(row - 1)].caption;
        titleGrid_->item(row, 0)->setText(
            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    }
    titleGrid_->item(AutoQueryModel::kRows - 1, 0)->setText(QStringLiteral("容量"));

    model_ = new AutoQueryModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("SG_AutoQuery"));
    grid_->setModel(model_);
    StyleStringGrid(grid_, kSampleWidth, kRowHeight);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    countLabel_ = new QLabel(QStringLiteral("      读取条数："), this);
    countLabel_->hide();
    countEdit_ = new QLineEdit(QStringLiteral("100"), this);
    countEdit_->setObjectName(QStringLiteral("E_AutoSaveClear"));
    countEdit_->installEventFilter(this);
    countEdit_->hide();
    autoSaveBox_ = new QCheckBox(QStringLiteral(" 自动保存并清空"), this);
    autoSaveBox_->setObjectName(QStringLiteral("CB_AutoSaveClear"));
    autoSaveBox_->hide();

    const QSize title = StringGridExtent(titleGrid_);
    titleGrid_->setGeometry(QRect(QPoint(kMargin, kMargin), title));
    setMinimumSize(
        kMargin * 3 + title.width() + 15 * kSampleWidth,
        kMargin * 2 + title.height() + grid_->horizontalScrollBar()->sizeHint().height() + 40);
}

void AutoQueryPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect title = titleGrid_->geometry();
    const int height = title.height() + grid_->horizontalScrollBar()->sizeHint().height();
    grid_->setGeometry(title.right() + 1 + kMargin, title.top(),
                       std::max(kSampleWidth, width() - title.right() - 1 - 2 * kMargin), height);
    const int y = title.top() + height + kMargin;
    countLabel_->setGeometry(kMargin, y, 110, 22);
    countEdit_->setGeometry(kMargin + 112, y, 60, 22);
    autoSaveBox_->setGeometry(kMargin + 180, y, 160, 22);
}

void AutoQueryPage::addSample(const ModuleTelemetry& t, std::uint32_t socHealth) {
    model_->appendSample(t, socHealth);
    QScrollBar* bar = grid_->horizontalScrollBar();
    bar->setValue(bar->maximum());
}

bool AutoQueryPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == countEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Editing keys (backspace, arrows) carry no printable text and pass.
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(text.at(0) >= u'0' && text.at(0) <= u'9')) {
            emit nonDigitRefused(kDigitsOnlyText);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qor::telemetry
