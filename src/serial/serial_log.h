// Logging category of the serial layer: "qor.serial". Bursts are hex-dumped at debug level.
#pragma once

#include <QLoggingCategory>

namespace qor::serial {

Q_DECLARE_LOGGING_CATEGORY(lcSerial)

}  // namespace qor::serial
