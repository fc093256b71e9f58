/*
 * Reads and writes the CommSeting section of the ini file through common::IniFile. Reading falls
 * back to the CommSettings defaults, and writing stores both texts as given.
 */
#include "serial/comm_settings.h"

#include "common/ini_file.h"

namespace qor::serial {

CommSettings ReadCommSettings(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    CommSettings settings;
    settings.commset = ini.readString(kCommSection, kCommPortKey, settings.commset);
    // A key that is present but blank still counts as no port remembered, even though commset then
    // holds that blank text.
    settings.portRemembered =
        ini.hasKey(kCommSection, kCommPortKey) && !settings.commset.trimmed().isEmpty();
    settings.baudrate =
        serial::BaudFromText(ini.readString(kCommSection, kCommBaudKey), serial::BaudText::Stored);
    return settings;
}

bool WriteCommSettings(const QString& iniPath, QStringView portName, QStringView baudText,
                       QString* error) {
    common::IniFile ini(iniPath);
    // Loads before writing, so the two keys are set on what the file already holds.
    ini.load();
    ini.writeString(kCommSection, kCommPortKey, portName);
    ini.writeString(kCommSection, kCommBaudKey, baudText);
    if (ini.save()) return true;
    // On failure, `error` is filled only when the caller passed one.
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace qor::serial
