/*
 * Reads and writes the serial port and baud rate in one section of a settings file through
 * IniFile, loading the whole file before each read or write.
 */
#include "app/comm_settings.h"

#include "common/ini_file.h"

namespace qor::app {

CommSettings ReadCommSettings(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    CommSettings settings;
    // A missing key keeps the default port already held in CommSettings, and the baud rate falls
    // back to kDefaultBaudRate.
    settings.commset = ini.readString(kCommSection, kCommPortKey, settings.commset);
    settings.baudrate = ini.readInteger(kCommSection, kCommBaudKey, kDefaultBaudRate);
    return settings;
}

bool WriteCommSettings(const QString& iniPath, QStringView portName, QStringView baudText,
                       QString* error) {
    common::IniFile ini(iniPath);
    ini.load();
    ini.writeString(kCommSection, kCommPortKey, portName);
    ini.writeString(kCommSection, kCommBaudKey, baudText);
    // On a failed save, the error text is copied out only when the caller passed a pointer.
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

qint32 BaudRateFromText(QStringView text) {
    return common::IntegerOrDefault(text, kDefaultBaudRate);
}

}  // namespace qor::app
