/*
 * Names and writes backup files of a calibration block. The serial number is cut down to letters,
 * digits, '_' and '-', and a timestamped name is made unique with a counter. The block is encoded
 * and written only after its folder exists.
 */
#include "bms/calibration_backup.h"

#include <QDir>
#include <QFileInfo>

#include "bms/calibration_files.h"
#include "common/whole_file.h"

namespace qor::bms {

QString BackupSerialPart(const QString& serial) {
    QString part;
    for (const QChar c : serial) {
        const char16_t u = c.unicode();
        // Example: "AB 12/3" keeps "AB123"; characters outside ASCII are dropped as well.
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'_' || u == u'-')
            part += c;
    }
    return part.isEmpty() ? QStringLiteral("unknown") : part;
}

QString KbBackupPath(const QString& folder, const QString& serial, const QDateTime& when) {
    const QString stem = folder + u'/' + BackupSerialPart(serial) + u'-' +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem + QStringLiteral(".kb");
    // Checks the disk on each try, so a name counts as free when no file of that name exists at
    // that moment.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".kb");
    return path;
}

KbBackup SaveKbBackup(const QString& folder, const QString& serial, const KbBlock& block,
                      KbForm form, const QDateTime& when) {
    KbBackup backup;
    if (!QDir().mkpath(folder)) {
        // On this path the folder, not a file, is reported as the path.
        backup.path = folder;
        backup.error = QStringLiteral("cannot make the folder");
        return backup;
    }
    backup.path = KbBackupPath(folder, serial, when);
    const std::string text = EncodeKbFile(block, form);
    const common::FileWriteResult written = common::ReplaceFileContents(
        backup.path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!written.ok)
        backup.error = written.error.isEmpty() ? QStringLiteral("write failed") : written.error;
    return backup;
}

}  // namespace qor::bms
