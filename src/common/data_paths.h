// The data folder (settings files, logs and the data folders): the executable's folder
// unless main sets another with --data-dir.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qor::common {

// The folders created at start, in this order.
const QStringList& StartFolderNames();  // Data SerialData Info BMS ADC KB Alarm_Data AutoTSBS_Data

// "--data-dir DIR" or "--data-dir=DIR" among the arguments (argv[0] included or not).
std::optional<QString> DataDirFromArguments(const QStringList& arguments);

// An empty dir returns to the executable's folder.
void SetDataDir(const QString& dir);
// The absolute data folder; the executable's folder by default (needs a QCoreApplication).
QString DataDir();

// Creates the start folders in the data folder; failures are ignored.
void CreateStartFolders();

QString DataPath(const QString& relative);  // DataDir()/relative
QString ParaSetingIniPath();                // ParaSeting.ini
QString BmsAdjustIniPath();                 // BMSAdjust.ini
QString DataAccessDir();                    // DataAccess
QString InfoDir();                          // Info

}  // namespace qor::common
