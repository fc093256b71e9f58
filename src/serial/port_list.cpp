/*
 * Lists the serial ports the system reports, turns them into the port dialog's entries with their
 * stable links, and picks the port to open when none is remembered. SystemPorts builds the
 * PresentPort list that PortChoices, DefaultPort and PortToOpen take. StableLinks matches each
 * device against the link folder by canonical path, and every function that shows or picks a link
 * goes through it. Detail texts are built by Describe and JoinDetail, which drop blank parts and
 * case-insensitive repeats.
 */
#include "serial/port_list.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

#include "serial/comm_settings.h"

namespace qor::serial {

namespace {

// Trims each part and keeps it only when it is non-empty and not already kept, ignoring case, then
// joins the kept parts with a comma and space: {" A ", "", "a", "B"} gives "A, B".
QString JoinDetail(const QStringList& parts) {
    QStringList kept;
    for (const QString& part : parts) {
        const QString text = part.trimmed();
        if (!text.isEmpty() && !kept.contains(text, Qt::CaseInsensitive)) kept.append(text);
    }
    return kept.join(QStringLiteral(", "));
}

// Description and manufacturer, the manufacturer left out when the description names it
// already ("FTDI FT232R" / "FTDI").
QStringList Describe(const PresentPort& port) {
    // The description goes first even when it is empty; JoinDetail drops it then.
    QStringList parts{port.description};
    if (!port.manufacturer.isEmpty() &&
        !port.description.contains(port.manufacturer, Qt::CaseInsensitive))
        parts.append(port.manufacturer);
    return parts;
}

}  // namespace

QList<PresentPort> SystemPorts() {
    QList<PresentPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString device = info.systemLocation();
        // A device path already taken is skipped, so a port the system reports twice appears once;
        // an empty path is never listed.
        const bool listed = std::any_of(ports.cbegin(), ports.cend(),
                                        [&](const PresentPort& p) { return p.device == device; });
        if (!device.isEmpty() && !listed)
            ports.append({device, info.description(), info.manufacturer()});
    }
    // ttyS2 before ttyS10
    QCollator collator;
    // Numeric mode compares runs of digits by their value instead of character by character.
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(), [&collator](const PresentPort& a, const PresentPort& b) {
        return collator.compare(a.device, b.device) < 0;
    });
    return ports;
}

QStringList StableLinks(const QString& device, const QString& linkFolder) {
    QStringList links;
    // Comparing canonical paths lets a link match whether the device was given by its own path or
    // through another link. A device that does not exist has an empty canonical path and yields no
    // links.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) return links;
    // Device nodes are listed only under QDir::System, so links to them need it beside Files;
    // sorting by name gives the link order.
    const QFileInfoList entries =
        QDir(linkFolder)
            .entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : entries)
        if (link.isSymLink() && link.canonicalFilePath() == target)
            links.append(link.absoluteFilePath());
    return links;
}

QStringList WithStableLinks(const QStringList& devices, const QString& linkFolder) {
    QStringList out;
    for (const QString& device : devices) {
        out.append(device);
        // Each device is followed directly by its own links, so one device with one link gives two
        // entries, the device first.
        out.append(StableLinks(device, linkFolder));
    }
    return out;
}

QList<PortChoice> PortChoices(const QList<PresentPort>& ports, const QString& linkFolder,
                              const QStringList& extra) {
    QList<PortChoice> choices;
    // Gives the position of the entry with this path, or end(); choices grows in the loops below,
    // so each call searches afresh.
    const auto listed = [&choices](const QString& path) {
        return std::find_if(choices.begin(), choices.end(),
                            [&path](const PortChoice& c) { return c.path == path; });
    };
    // Extra paths go first without detail; empty ones and repeats are dropped.
    for (const QString& path : extra)
        if (!path.isEmpty() && listed(path) == choices.end()) choices.append({path, {}});
    for (const PresentPort& port : ports) {
        const QStringList links = StableLinks(port.device, linkFolder);
        QStringList linkNames;
        for (const QString& link : links) linkNames.append(QFileInfo(link).fileName());
        const PortChoice device{port.device, JoinDetail(Describe(port) + linkNames)};
        // A device already placed from extra keeps its place but takes the system's detail.
        if (const auto at = listed(port.device); at != choices.end())
            at->detail = device.detail;
        else
            choices.append(device);
        // A link that is already listed keeps its existing entry untouched.
        for (const QString& link : links)
            if (listed(link) == choices.end())
                choices.append({link, JoinDetail(QStringList{port.device} + Describe(port))});
    }
    return choices;
}

QString DefaultPort(const QList<PresentPort>& ports, const QString& linkFolder) {
    // Only the first link of the first port that has any is returned; ports without links are
    // passed over.
    for (const PresentPort& port : ports)
        if (const QStringList links = StableLinks(port.device, linkFolder); !links.isEmpty())
            return links.front();
    return ports.isEmpty() ? QString() : ports.front().device;
}

QString PortToOpen(const CommSettings& settings, const QList<PresentPort>& ports,
                   const QString& linkFolder) {
    // A remembered port wins even when it is not present now.
    if (settings.portRemembered) return settings.commset;
    const QString present = DefaultPort(ports, linkFolder);
    // A default-constructed CommSettings supplies the fallback name.
    return present.isEmpty() ? CommSettings{}.commset : present;
}

QStringList StandardBaudTexts() {
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

}  // namespace qor::serial
