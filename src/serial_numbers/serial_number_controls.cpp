/*
 * Builds the serial-number group on a page and wires it to the session. The read button sends the
 * read command, and the answer handler decodes the returned field and shows it. The write pair,
 * hidden at first, encodes the typed text into a field and sends the write request. Text crosses
 * the line as GBK bytes through common::ToGbk and common::FromGbk, with the field layout taken
 * from serial_field.h.
 */
#include "serial_numbers/serial_number_controls.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/text_codec.h"
#include "common/value_description.h"
#include "protocol/codes.h"
#include "serial_numbers/serial_field.h"
#include "serial_numbers/serial_values.h"
#include "widgets/auto_query_guard.h"
#include "widgets/captions.h"
#include "widgets/string_grid.h"

namespace qor::serial_numbers {

namespace {

// B_WriteSerialNumClick. The text "0" is refused without a word; any other text, the empty
// one included, is sent (cut to 19 bytes of GBK).
void WriteSerialNumber(widgets::Host& host, const QString& text) {
    // Each guard returns without sending; login is checked here so the request below can skip its
    // own check.
    if (widgets::RefuseWhileAutoQueryRuns(host)) return;
    if (!host.session().RequireLogin()) return;
    if (text == QLatin1String("0")) return;
    // The cut to 19 bytes counts GBK bytes, not characters: ten two-byte characters make 20 bytes
    // and go out as 19.
    const QByteArray gbk = common::ToGbk(text);
    const SerialField field =
        EncodeSerialField(std::string_view(gbk.constData(), static_cast<std::size_t>(gbk.size())));
    protocol::SendOptions options;
    options.checkLogin = false;  // passed above
    host.session().sendRequest(protocol::code::kWriteSerial, field, options);
}

}  // namespace

void AddSerialNumberControls(widgets::Host& host, QWidget* area) {
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* group = new QGroupBox;
    widgets::SetText(group, QOR_TEXT("serial_numbers", "序列号"));
    group->setObjectName(QStringLiteral("GB_SerialNum"));
    auto* read = new QHBoxLayout(group);
    auto* readEdit = new QLineEdit;
    readEdit->setObjectName(QStringLiteral("E_ReadSerialNum"));
    // Both edits are sized from the widest text of the first serial-number description.
    widgets::ReserveEdit(readEdit, common::WidestText(SerialNumberDescriptions()[0]));
    auto* readButton = new QPushButton;
    widgets::SetText(readButton, QOR_TEXT("serial_numbers", "读序列号"));
    readButton->setObjectName(QStringLiteral("B_ReadSerialNum"));
    read->addWidget(readEdit);
    read->addWidget(readButton);
    layout->addWidget(group);

    auto* write = new QHBoxLayout;
    auto* writeEdit = new QLineEdit;
    writeEdit->setObjectName(QStringLiteral("E_WriteSerialNum"));
    widgets::ReserveEdit(writeEdit, common::WidestText(SerialNumberDescriptions()[0]));
    auto* writeButton = new QPushButton;
    widgets::SetText(writeButton, QOR_TEXT("serial_numbers", "写序列号"));
    writeButton->setObjectName(QStringLiteral("B_WriteSerialNum"));
    // Both write controls start hidden; nothing in this function shows them.
    writeEdit->hide();
    writeButton->hide();
    write->addWidget(writeEdit);
    write->addWidget(writeButton);
    layout->addLayout(write);
    layout->addStretch(1);

    // Each button is its connection's context, so a handler goes away with its button; host is
    // captured by reference and must outlive the buttons.
    QObject::connect(readButton, &QPushButton::clicked, readButton,
                     [&host] { host.session().SendCommand(protocol::code::kReadSerial); });
    QObject::connect(writeButton, &QPushButton::clicked, writeButton,
                     [&host, writeEdit] { WriteSerialNumber(host, writeEdit->text()); });
    // The session hands over 0x90 only from bus address 0.
    host.session().onAnswer(kSerialNumberAnswer, [&host, readEdit](const SerialField& field) {
        // SerialFieldText stops at the first zero byte, so text followed by zeros yields just the
        // text; a field with no zero byte gives all 20 bytes.
        const std::string text = SerialFieldText(field);
        const QString serial =
            common::FromGbk(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        readEdit->setText(serial);
        // The decoded serial also goes to the host, not only into the edit.
        host.setModuleSerial(serial);
    });
}

}  // namespace qor::serial_numbers
