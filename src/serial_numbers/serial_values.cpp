#include "serial_numbers/serial_values.h"

#include <QByteArray>

#include "common/text_codec.h"
#include "protocol/tr_text.h"

namespace qor::serial_numbers {

namespace {

protocol::Shown ShowSerial(const SerialField& field) {
    return SerialNumberText(field).toStdString();
}

static_assert(kSerialFieldSize == 20, "the widest serial number below has 20 letters");

constexpr protocol::ValueDescription<SerialField> kDescriptions[] = {
    // 20 bytes of GBK text: 20 Latin letters are wider than 10 Chinese characters, and W is
    // the widest letter.
    {"serialNumber",
     "serial_numbers",
     QOR_TRANSLATE_NOOP("serial_numbers", "序列号"),
     "",
     &ShowSerial,
     {},
     {},
     "WWWWWWWWWWWWWWWWWWWW"},
};

}  // namespace

std::span<const protocol::ValueDescription<SerialField>, 1> SerialNumberDescriptions() noexcept {
    return kDescriptions;
}

QString SerialNumberText(const SerialField& field) {
    return common::FromGbk(QByteArray::fromStdString(SerialFieldText(field)));
}

}  // namespace qor::serial_numbers
