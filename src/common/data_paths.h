// The data folder (settings files, logs and the data folders): the executable's folder
// unless main sets another with --data-dir. An executable installed under the install
// prefix's bin folder (a package's /usr/bin) uses the user's data location instead.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qor::common {

// The folders created at start, in this order.
const QStringList& StartFolderNames();  // Data SerialData Info BMS ADC KB Alarm_Data AutoTSBS_Data

// "--data-dir DIR" or "--data-dir=DIR" among the arguments (argv[0] included or not).
std::optional<QString> DataDirFromArguments(const QStringList& arguments);

// Whether an executable in `executableDir` is the installed one: its folder is the install
// prefix's bin folder. Decided by the place, not by whether the folder is writable (root can
// write /usr/bin).
bool IsInstalledLocation(const QString& executableDir, const QString& installBinDir);
// The folders an installed qorbms runs from: /usr/bin, where the package puts it whatever
// build tree it was made from, and the bin folder of the prefix the build was configured for
// (e.g. /usr/local/bin after `cmake --install`).
QStringList InstallBinFolders();
// IsInstalledLocation for this process and any of InstallBinFolders().
bool InstalledRun();

// An empty dir returns to the default.
void SetDataDir(const QString& dir);
// The absolute data folder; by default the executable's folder, or for an installed run the
// user's data location (~/.local/share/qorbms), made when missing (needs a QCoreApplication).
QString DataDir();

// Creates the start folders in the data folder; failures are ignored.
void CreateStartFolders();

QString DataPath(const QString& relative);  // DataDir()/relative
QString ParaSetingIniPath();                // ParaSeting.ini
QString BmsAdjustIniPath();                 // BMSAdjust.ini
QString DataAccessDir();                    // DataAccess
QString InfoDir();                          // Info

}  // namespace qor::common
