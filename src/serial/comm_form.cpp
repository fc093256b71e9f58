#include "serial/comm_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "serial/port_list.h"
#include "widgets/captions.h"

namespace qor::serial {

namespace {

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

    comPort_ = MakeCombo(this, "TECB_ComPort", {}, -1, true, true);
    baudRate_ = MakeCombo(this, "TECB_BaudRate", StandardBaudTexts(), 2, true, true);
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
    effectButton_->setDefault(true);
    connect(effectButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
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
    grid->addWidget(effectButton_, row, 0, 1, 2, Qt::AlignHCenter);
}

void TCommForm::setPorts(const QStringList& ports, const QString& current) {
    comPort_->clear();
    QStringList listed = ports;
    // The remembered port (a pseudo-terminal, a by-id link, a typed path) stays the choice:
    // showing another one would change the setting without the user choosing it.
    if (!current.isEmpty() && !listed.contains(current)) listed.prepend(current);
    comPort_->addItems(listed);
    if (!current.isEmpty())
        comPort_->setCurrentIndex(static_cast<int>(listed.indexOf(current)));
    else if (!listed.isEmpty())
        comPort_->setCurrentIndex(static_cast<int>(listed.size()) - 1);
    else
        comPort_->setEditText(current);
}

void TCommForm::setCurrentBaud(int baud) {
    const QString text = QString::number(baud);
    const int index = baudRate_->findText(text);
    if (index >= 0)
        baudRate_->setCurrentIndex(index);
    else
        baudRate_->setEditText(text);
}

QString TCommForm::portText() const {
    return comPort_->currentText();
}

QString TCommForm::baudText() const {
    return baudRate_->currentText();
}

}  // namespace qor::serial
