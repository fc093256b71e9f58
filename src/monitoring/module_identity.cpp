/*
 * Builds a module's id from what is known of it: the serial number filtered down to ASCII letters,
 * digits, underscore and hyphen, or, when that leaves nothing, "port-" plus the filtered base name
 * of the port path. MakeIdentity puts that id beside the unfiltered texts.
 */
#include "monitoring/module_identity.h"

#include <QFileInfo>

namespace qor::monitoring {
namespace {

QString Reduced(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'_' || u == u'-')
            out.append(c);
    }
    return out;
}

}  // namespace

QString ModuleId(const QString& serialNumber, const QString& portPath) {
    const QString serial = Reduced(serialNumber);
    if (!serial.isEmpty()) return serial;
    // "/dev/ttyUSB0" gives "port-ttyUSB0"; a path ending in "/" has an empty file name, so
    // "port-unknown".
    QString base = Reduced(QFileInfo(portPath).fileName());
    if (base.isEmpty()) base = QStringLiteral("unknown");
    return QStringLiteral("port-") + base;
}

ModuleIdentity MakeIdentity(const QString& serialNumber, const QString& portPath,
                            const QString& version) {
    return {ModuleId(serialNumber, portPath), serialNumber, portPath, version};
}

}  // namespace qor::monitoring
