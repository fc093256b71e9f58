#include "serial/serial_log.h"

namespace qor::serial {

// Debug (the hex dumps) is off unless QT_LOGGING_RULES="qor.serial.debug=true".
Q_LOGGING_CATEGORY(lcSerial, "qor.serial", QtInfoMsg)

}  // namespace qor::serial
