// The serial number as the page shows it: serialNumber, the text up to the field's first zero
// byte (GBK on the line, UTF-8 here), under the group's caption "序列号".
#pragma once

#include <QString>
#include <span>

#include "protocol/value_description.h"
#include "serial_numbers/serial_field.h"

namespace qor::serial_numbers {

std::span<const protocol::ValueDescription<SerialField>, 1> SerialNumberDescriptions() noexcept;

// The field's text (up to its first zero byte) decoded from GBK.
QString SerialNumberText(const SerialField& field);

}  // namespace qor::serial_numbers
