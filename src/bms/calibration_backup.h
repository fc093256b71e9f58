// The calibration block kept before it is overwritten: before every K/B write the block the
// module held is saved as KB/<serial number>-yyyyMMdd-HHmmss.kb in the data folder, in the .kb
// layout that the calibration page and `qorbms write kb` load back. A .kb holds temperature
// K 1..4 only; the module's K 5..8 are not kept (every K/B write sends temperature K 1 for
// all eight anyway).
#pragma once

#include <QDateTime>
#include <QString>

#include "bms/kb_block.h"

namespace qor::bms {

// The serial number as a part of a file name: its letters, digits, '_' and '-' only;
// "unknown" when none is left (no serial number known).
QString BackupSerialPart(const QString& serial);

// <folder>/<serial part>-yyyyMMdd-HHmmss.kb; when that file exists already (two writes in one
// second), the first free of ...-HHmmss-2.kb, -3.kb ...
QString KbBackupPath(const QString& folder, const QString& serial, const QDateTime& when);

struct KbBackup {
    QString path;   // the file written, or the one that could not be written
    QString error;  // empty when written
    bool ok() const { return error.isEmpty(); }
};

// Writes `block` (as the module answered it in `form`) into a new backup file below `folder`,
// making the folder when it is missing.
KbBackup SaveKbBackup(const QString& folder, const QString& serial, const KbBlock& block,
                      KbForm form, const QDateTime& when);

}  // namespace qor::bms
