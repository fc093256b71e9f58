// The port settings remembered in ParaSeting.ini, section CommSeting: `commset` (the
// device path, kept whole) and `baudrate` (the text as shown in the port dialog, read back
// as an integer).
#pragma once

#include <QString>
#include <QStringView>

#include "serial/baud.h"

namespace qor::serial {

inline constexpr QStringView kCommSection = u"CommSeting";
inline constexpr QStringView kCommPortKey = u"commset";
inline constexpr QStringView kCommBaudKey = u"baudrate";
inline constexpr qint32 kDefaultBaudRate = serial::kDefaultBaud;

struct CommSettings {
    QString commset = QStringLiteral("COM1");
    qint32 baudrate = kDefaultBaudRate;
    // False when the file remembers no port (no file, no key, an empty value): commset then
    // holds its default, and the port to open is chosen among those present (PortToOpen).
    bool portRemembered = false;
};

// Defaults for a missing or unreadable file or missing keys; the baud text is read by the
// rule serial::BaudText::Stored (a text that is not a number gives 9600). An empty commset is
// read as it is, and counts as no port remembered.
CommSettings ReadCommSettings(const QString& iniPath);

// Writes both keys; the baud text is stored exactly as given ("abc" stays "abc"). False with
// the system's reason in *error when the file cannot be written (it then stays as it was).
bool WriteCommSettings(const QString& iniPath, QStringView portName, QStringView baudText,
                       QString* error = nullptr);

}  // namespace qor::serial
