// The serial ports present, the entries the port dialog offers for them, the port used when
// none is remembered, and the baud-rate texts the dialog offers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor::serial {

struct CommSettings;

// The stable names of serial devices: links named after the adapter, which keep their name
// when the adapter is plugged into another socket.
inline constexpr char kStableLinkFolder[] = "/dev/serial/by-id";

// One serial port present, as the system describes it.
struct PresentPort {
    QString device;        // full device path: /dev/ttyUSB0
    QString description;   // "FT232R USB UART"; empty when the system knows none
    QString manufacturer;  // "FTDI"; empty when the system knows none
};

// One entry of the port dialog: the path that is opened and remembered when it is chosen,
// and what is shown beside it.
struct PortChoice {
    QString path;
    QString detail;
    friend bool operator==(const PortChoice&, const PortChoice&) = default;
};

// The serial ports of this machine (pseudo-terminals are never among them), in natural order
// of their device paths (ttyS2 before ttyS10), each once.
QList<PresentPort> SystemPorts();

// The links in `linkFolder` that point to `device`, as full paths sorted by name. A link to
// nothing, a plain file and a missing folder give none.
QStringList StableLinks(const QString& device, const QString& linkFolder);

// Every device of `devices`, each followed by its StableLinks.
QStringList WithStableLinks(const QStringList& devices, const QString& linkFolder);

// The port dialog's entries: the devices of `extra` first (e.g. the built-in virtual module's
// pseudo-terminal, without detail), then every port of `ports` followed by its stable links. A
// device's detail is its description, manufacturer and the names of its links; a link's detail
// is its device, description and manufacturer. A device both in `extra` and in `ports` is
// listed once, in extra's place, with the system's detail.
QList<PortChoice> PortChoices(const QList<PresentPort>& ports, const QString& linkFolder,
                              const QStringList& extra = {});

// The port to use when none is remembered: the stable link of the first port that has one
// (an adapter plugged in for the work, rather than a built-in port listed before it by name),
// else the first port's device; empty when no port is present.
QString DefaultPort(const QList<PresentPort>& ports, const QString& linkFolder);

// The port to open: the remembered one; without one, DefaultPort; with no port present
// either, the remembered value's default ("COM1"), so the open fails naming what it tried.
QString PortToOpen(const CommSettings& settings, const QList<PresentPort>& ports,
                   const QString& linkFolder);

// "2400" ... "115200": the baud rates the port dialog offers.
QStringList StandardBaudTexts();

}  // namespace qor::serial
