#include "serial/port_list.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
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
    names.append(WithStableLinks(system, QString::fromLatin1(kStableLinkFolder)));
    return names;
}

QStringList WithStableLinks(const QStringList& devices, const QString& linkFolder) {
    const QFileInfoList links =
        QDir(linkFolder)
            .entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList out;
    for (const QString& device : devices) {
        out.append(device);
        const QString target = QFileInfo(device).canonicalFilePath();
        if (target.isEmpty()) continue;
        for (const QFileInfo& link : links)
            if (link.isSymLink() && link.canonicalFilePath() == target)
                out.append(link.absoluteFilePath());
    }
    return out;
}

QStringList StandardBaudTexts() {
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

}  // namespace qor::serial
