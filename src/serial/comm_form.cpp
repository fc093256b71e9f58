/*
 * Builds the port dialog. It has an editable port box whose drop-down list shows each port's path
 * and its detail, an editable baud box, and data bits, parity and stop bits fixed and disabled.
 * The caller first fills the dialog with setPorts and setCurrentBaud. After Accepted, it reads
 * portText and baudText. The box shows model column 0, so its text is always the path or what was
 * typed.
 */
#include "serial/comm_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "widgets/captions.h"

namespace qor::serial {

namespace {

// `shown` is the index selected at the start, and -1 selects nothing. An editable box with
// NoInsert keeps typed text out of the item list, so the list holds only the given items.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int shown,
                     bool editable, bool enabled) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(shown);
    if (editable) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    box->setEnabled(enabled);
    box->setMinimumWidth(160);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, TrText text) {
    auto* label = new QLabel(parent);
    widgets::SetText(label, text);
    label->setObjectName(QLatin1String(name));
    return label;
}

}  // namespace

TCommForm::TCommForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TCommForm"));
    widgets::SetWindowTitle(this, QOR_TEXT("serial", "串口设置"));

    // Starts with no items; setPorts fills the port list later.
    comPort_ = MakeCombo(this, "TECB_ComPort", {}, -1, true, true);
    // Column 0 holds the path, which the box shows and portText() returns; the list shows
    // what the system tells about each port beside it.
    portModel_ = new QStandardItemModel(0, 2, comPort_);
    comPort_->setModel(portModel_);
    // A tree view without a header or expand markers, used to show the path and the detail as two
    // columns on one row.
    auto* portView = new QTreeView(comPort_);
    portView->setHeaderHidden(true);
    portView->setRootIsDecorated(false);
    portView->setItemsExpandable(false);
    portView->setAllColumnsShowFocus(true);
    portView->setSelectionBehavior(QAbstractItemView::SelectRows);
    portView->setTextElideMode(Qt::ElideNone);
    portView->header()->setStretchLastSection(false);
    // Section widths are fixed here and set by hand in setPorts, so the detail column is not
    // stretched or squeezed.
    portView->header()->setSectionResizeMode(QHeaderView::Fixed);
    comPort_->setView(portView);
    portHeader_ = portView->header();
    comPort_->setModelColumn(0);
    // Index 2 preselects the third of StandardBaudTexts until setCurrentBaud is called.
    baudRate_ = MakeCombo(this, "TECB_BaudRate", StandardBaudTexts(), 2, true, true);
    // Disabled boxes only show the fixed line settings: 8 data bits, no parity, 1 stop bit.
    dataBits_ = MakeCombo(
        this, "TECB_DataBits",
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, 3,
        false, false);
    parity_ = MakeCombo(this, "TECB_Parity", {QStringLiteral("None")}, 0, false, false);
    stopBits_ = MakeCombo(this, "TECB_StopBits", {QStringLiteral("1"), QStringLiteral("2")}, 0,
                          false, false);

    effectButton_ = new QPushButton(this);
    widgets::SetText(effectButton_, QOR_TEXT("serial", "确定并打开串口"));
    effectButton_->setObjectName(QStringLiteral("TeEffectButton1"));
    // Default button, so Enter accepts the dialog.
    effectButton_->setDefault(true);
    connect(effectButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // SetFixedSize ties the dialog to the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(24, 20, 24, 20);
    const struct {
        const char* name;
        TrText text;
        QComboBox* box;
    } rows[] = {
        {"TAL_ComPort", QOR_TEXT("serial", "串口号："), comPort_},
        {"TAL_BaudRate", QOR_TEXT("serial", "波特率："), baudRate_},
        {"TAL_DataBits", QOR_TEXT("serial", "数据位："), dataBits_},
        {"TAL_Parity", QOR_TEXT("serial", "校验位："), parity_},
        {"TAL_StopBits", QOR_TEXT("serial", "停止位："), stopBits_},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(MakeLabel(this, r.name, r.text), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(r.box, row, 1);
        ++row;
    }
    // The button spans both columns below the last row.
    grid->addWidget(effectButton_, row, 0, 1, 2, Qt::AlignHCenter);
}

void TCommForm::setPorts(const QList<PortChoice>& ports, const QString& current) {
    // Clears the earlier list, so calling this again replaces the ports instead of adding to them.
    portModel_->removeRows(0, portModel_->rowCount());
    QList<PortChoice> listed = ports;
    // The remembered port (a pseudo-terminal, a by-id link, a typed path) stays the choice:
    // showing another one would change the setting without the user choosing it.
    const auto at = std::find_if(listed.cbegin(), listed.cend(),
                                 [&current](const PortChoice& c) { return c.path == current; });
    // With ports A, B, C: current "B" gives shown = 1; current "X" gives the list X, A, B, C and
    // shown = 0; an empty current gives shown = 2, the last port. With no ports and no current,
    // shown becomes -1 and nothing is selected.
    qsizetype shown = at - listed.cbegin();
    if (!current.isEmpty() && at == listed.cend()) {
        listed.prepend({current, {}});
        shown = 0;
    } else if (current.isEmpty()) {
        shown = listed.size() - 1;
    }
    for (const PortChoice& choice : listed) {
        auto* path = new QStandardItem(choice.path);
        auto* detail = new QStandardItem(choice.detail);
        path->setToolTip(choice.detail);
        detail->setToolTip(choice.detail);
        portModel_->appendRow({path, detail});
    }
    comPort_->setCurrentIndex(static_cast<int>(shown));
    // The list is empty only when both the ports and current are empty, so this blanks the edit
    // text.
    if (listed.isEmpty()) comPort_->setEditText(current);
    // The list opens wide enough for path and detail, with a gap between them; the box keeps
    // its width.
    QAbstractItemView* view = comPort_->view();
    // The gap is three average character widths of the list's font, placed after the path column.
    const int gap = view->fontMetrics().averageCharWidth() * 3;
    const int pathWidth = view->sizeHintForColumn(0) + gap;
    const int detailWidth = view->sizeHintForColumn(1);
    portHeader_->resizeSection(0, pathWidth);
    portHeader_->resizeSection(1, detailWidth);
    // Room for a scroll bar too: a long list gets one.
    view->setMinimumWidth(pathWidth + detailWidth + view->frameWidth() * 2 +
                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view));
}

// findText needs an exact match, so 250000, when it is not a listed text, goes into the edit field
// as though it had been typed.
void TCommForm::setCurrentBaud(int baud) {
    const QString text = QString::number(baud);
    const int index = baudRate_->findText(text);
    if (index >= 0)
        baudRate_->setCurrentIndex(index);
    else
        baudRate_->setEditText(text);
}

// Returns the selected path or the typed text as it stands; it is not trimmed.
QString TCommForm::portText() const {
    return comPort_->currentText();
}

QString TCommForm::baudText() const {
    return baudRate_->currentText();
}

}  // namespace qor::serial
