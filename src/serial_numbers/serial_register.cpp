/*
 * Reads and writes the SerialRegister slots through an IniFile. load and save work on an IniFile
 * the caller supplies; loadFile and saveFile wrap them by loading the file at a path and, for
 * saving, writing it back.
 */
#include "serial_numbers/serial_register.h"

#include <QLoggingCategory>
#include <algorithm>

#include "common/ini_file.h"

Q_LOGGING_CATEGORY(lcSerialNumbers, "qor.serial_numbers")

namespace qor::serial_numbers {

namespace {
QString NumKey(int number) {
    return QStringLiteral("Num") + QString::number(number);
}
}  // namespace

void SerialRegister::load(const common::IniFile& ini) {
    for (QString& slot : SerialSlot) slot.clear();
    // A stored TotalNum of 0 becomes 1 and 100 becomes 64, with one log line; total - 1 then fits
    // a quint8.
    const qint32 stored = ini.readInteger(kSerialSection, kSerialTotalKey, 1);
    const int total = std::clamp<qint32>(stored, 1, kSerialSlotCount);
    if (total != stored) qCInfo(lcSerialNumbers) << "TotalNum" << stored << "taken as" << total;
    SerialLastIndex = static_cast<quint8>(total - 1);
    for (int i = 1; i <= total; ++i)
        SerialSlot[static_cast<std::size_t>(i - 1)] =
            ini.readString(kSerialSection, NumKey(i), QString(), kSerialSlotMaxChars);
}

void SerialRegister::save(common::IniFile& ini) const {
    // All 64 keys are written, so slots past the list are stored empty instead of keeping old
    // values.
    for (int i = 1; i <= kSerialSlotCount; ++i)
        ini.writeString(kSerialSection, NumKey(i), SerialSlot[static_cast<std::size_t>(i - 1)]);
    ini.writeInteger(kSerialSection, kSerialTotalKey, SerialLastIndex + 1);
}

void SerialRegister::loadFile(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    load(ini);
}

bool SerialRegister::saveFile(const QString& iniPath) const {
    common::IniFile ini(iniPath);
    ini.load();
    save(ini);
    return ini.save();
}

}  // namespace qor::serial_numbers
