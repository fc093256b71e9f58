/*
 * Loads the fuzz bytes as a settings file held only in memory and checks that saving unchanged
 * gives the same bytes. It then writes one key, reads it back, and reloads the saved bytes to
 * check the key and the bytes again. It returns the text of the first rule that broke, or an empty
 * string.
 */
#include "ini_one_input.h"

#include <QByteArray>
#include <QString>

#include "common/ini_file.h"

namespace qor::fuzz {

std::string RunOneIni(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // An empty path keeps the file in memory; loadBytes supplies the contents instead of a disk
    // read.
    common::IniFile ini{QString()};
    ini.loadBytes(bytes);
    if (ini.toBytes() != bytes) return "an unchanged file does not come back byte for byte";

    // Reads of every kind never fail, whatever the bytes.
    (void)ini.readInteger(u"CommSeting", u"baudrate", 9600);
    (void)ini.readString(u"SequenceNum", u"Num1", QString(), 29);

    // The value mixes a non-ASCII character, a space and slashes, so the writer's encoding and
    // quoting of all of them are exercised.
    const QString value = QStringLiteral("值 /dev/ttyUSB0");
    ini.writeString(u"CommSeting", u"commset", value);
    if (ini.readString(u"CommSeting", u"commset") != value) return "a written key reads back other";
    const QByteArray written = ini.toBytes();
    common::IniFile again{QString()};
    // A second object parses the written bytes from scratch, so nothing carried over in the first
    // object can hide a lossy encoding.
    again.loadBytes(written);
    if (again.readString(u"CommSeting", u"commset") != value)
        return "a written key reads back other after the file is read again";
    if (again.toBytes() != written) return "a written file does not come back byte for byte";
    return {};
}

}  // namespace qor::fuzz
