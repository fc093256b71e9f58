#include "serial/port_list.h"

#include <QCollator>
#include <QSerialPortInfo>
#include <algorithm>

namespace qor::serial {

QStringList AvailablePortNames(const QStringList& extra) {
    QStringList names;
    for (const QString& name : extra)
        if (!name.isEmpty() && !names.contains(name)) names.append(name);

    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        if (!path.isEmpty() && !names.contains(path) && !system.contains(path)) system.append(path);
    }
    // ttyS2 before ttyS10
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(system.begin(), system.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    names.append(system);
    return names;
}

QStringList StandardBaudTexts() {
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

}  // namespace qor::serial
