/*
 * Turns baud text into a rate: stored texts go through the ini integer parser, typed ones must be
 * positive decimal numbers.
 */
#include "serial/baud.h"

#include "common/ini_file.h"

namespace qor::serial {

qint32 BaudFromText(QStringView text, BaudText rule) {
    if (rule == BaudText::Stored) return common::IntegerOrDefault(text, kDefaultBaud);
    bool ok = false;
    const int baud = text.trimmed().toInt(&ok, 10);
    // For example, " 19200 " gives 19200, while "0", "-5" and "0x2580" give kDefaultBaud.
    return ok && baud > 0 ? baud : kDefaultBaud;
}

}  // namespace qor::serial
