#include "serial_numbers/serial_values.h"

#include <QByteArray>

#include "common/text_codec.h"
#include "protocol/tr_text.h"

namespace qor::serial_numbers {

namespace {

protocol::Shown ShowSerial(const SerialField& field) {
    return SerialNumberText(field).toStdString();
}

constexpr protocol::ValueDescription<SerialField> kDescriptions[] = {
    {"serialNumber", "serial_numbers", QOR_TRANSLATE_NOOP("serial_numbers", "序列号"), "",
     &ShowSerial},
};

}  // namespace

std::span<const protocol::ValueDescription<SerialField>, 1> SerialNumberDescriptions() noexcept {
    return kDescriptions;
}

QString SerialNumberText(const SerialField& field) {
    return common::FromGbk(QByteArray::fromStdString(SerialFieldText(field)));
}

}  // namespace qor::serial_numbers
