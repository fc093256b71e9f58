// The list of serial ports offered in the port dialog, and the baud-rate texts it offers.
#pragma once

#include <QString>
#include <QStringList>

namespace qor::serial {

// Full device paths of the serial ports present (/dev/ttyUSB0, /dev/ttyS0, ...), each followed
// by its stable /dev/serial/by-id links, with the entries of extra (e.g. the built-in virtual
// module's pseudo-terminal) listed first. A device named both in extra and by the system is
// listed once, in extra's place.
QStringList AvailablePortNames(const QStringList& extra = {});

// The stable names of serial devices: links named after the adapter, which keep their name
// when the adapter is plugged into another socket.
inline constexpr char kStableLinkFolder[] = "/dev/serial/by-id";

// Every device of `devices`, each followed by the links in `linkFolder` that point to it
// (sorted by name).
QStringList WithStableLinks(const QStringList& devices, const QString& linkFolder);

// "2400" ... "115200": the baud rates the port dialog offers.
QStringList StandardBaudTexts();

}  // namespace qor::serial
