// The list of serial ports offered in the port dialog, and the baud-rate texts it offers.
#pragma once

#include <QString>
#include <QStringList>

namespace qor::serial {

// Full device paths of the serial ports present (/dev/ttyUSB0, /dev/ttyS0, ...), with the
// entries of extra (e.g. the built-in virtual module's pseudo-terminal) listed first. A device
// named both in extra and by the system is listed once, in extra's place.
QStringList AvailablePortNames(const QStringList& extra = {});

// "2400" ... "115200": the baud rates the port dialog offers.
QStringList StandardBaudTexts();

}  // namespace qor::serial
