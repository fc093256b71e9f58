/*
 * Resolves the data folder in this order: a folder set by SetDataDir, then the working directory
 * when no QCoreApplication exists, then the user's writable app data location when the executable
 * sits in one of the install bin folders, and otherwise the executable's own folder. DataPath and
 * the named paths are all built on DataDir, so they follow whichever rule applies when they are
 * called. DataDirFromArguments only parses the option, and it has an effect only once its result
 * is handed to SetDataDir.
 */
#include "common/data_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAppCore, "qor.app.core")

namespace qor::common {

namespace {
// A function-local static that holds the folder set by SetDataDir; an empty string means no folder
// was set.
QString& DataDirOverride() {
    static QString dir;
    return dir;
}
}  // namespace

const QStringList& StartFolderNames() {
    static const QStringList names{QStringLiteral("Data"),       QStringLiteral("SerialData"),
                                   QStringLiteral("Info"),       QStringLiteral("BMS"),
                                   QStringLiteral("ADC"),        QStringLiteral("KB"),
                                   QStringLiteral("Alarm_Data"), QStringLiteral("AutoTSBS_Data")};
    return names;
}

std::optional<QString> DataDirFromArguments(const QStringList& arguments) {
    static const QString option = QStringLiteral("--data-dir");
    std::optional<QString> dir;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // A later occurrence overrides an earlier one, and a bare --data-dir given as the last
        // argument is skipped because it has no value.
        if (arg == option && i + 1 < arguments.size())
            dir = arguments[++i];
        else if (arg.startsWith(option + u'='))
            dir = arg.mid(option.size() + 1);
    }
    // "--data-dir=" with nothing after it counts as absent, so the default rules stay in force.
    if (dir && dir->isEmpty()) return std::nullopt;
    return dir;
}

void SetDataDir(const QString& dir) {
    // A relative folder is made absolute against the current directory at the moment of this call.
    DataDirOverride() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

bool IsInstalledLocation(const QString& executableDir, const QString& installBinDir) {
    if (executableDir.isEmpty() || installBinDir.isEmpty()) return false;
    const auto canonical = [](const QString& dir) {
        // canonicalFilePath resolves symlinks but is empty for a folder that does not exist;
        // cleanPath then makes "/usr/bin/" and "/usr/bin" compare equal.
        const QString c = QFileInfo(dir).canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(dir) : c;
    };
    return canonical(executableDir) == canonical(installBinDir);
}

QStringList InstallBinFolders() {
    QStringList folders{QStringLiteral("/usr/bin")};
#ifdef QORBMS_INSTALL_BINDIR
    if (const QString configured = QStringLiteral(QORBMS_INSTALL_BINDIR);
        !folders.contains(configured))
        folders.append(configured);
#endif
    return folders;
}

bool InstalledRun() {
    if (!QCoreApplication::instance()) return false;
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& folder : InstallBinFolders())
        if (IsInstalledLocation(here, folder)) return true;
    return false;
}

QString DataDir() {
    if (!DataDirOverride().isEmpty()) return DataDirOverride();
    if (!QCoreApplication::instance()) return QDir::currentPath();
    if (InstalledRun()) {
        // This is computed once per process, so mkpath runs only at the first call that takes this
        // branch.
        static const QString dir = [] {
            const QString d = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir().mkpath(d);
            return d;
        }();
        return dir;
    }
    return QCoreApplication::applicationDirPath();
}

void CreateStartFolders() {
    const QDir root(DataDir());
    for (const QString& name : StartFolderNames()) {
        // A failure is only logged, and the remaining folders are still attempted.
        if (!root.mkpath(name)) qCDebug(lcAppCore) << "cannot create folder" << root.filePath(name);
    }
}

QString DataPath(const QString& relative) {
    return QDir(DataDir()).filePath(relative);
}
QString ParaSetingIniPath() {
    return DataPath(QStringLiteral("ParaSeting.ini"));
}
QString BmsAdjustIniPath() {
    return DataPath(QStringLiteral("BMSAdjust.ini"));
}
QString DataAccessDir() {
    return DataPath(QStringLiteral("DataAccess"));
}
QString InfoDir() {
    return DataPath(QStringLiteral("Info"));
}

}  // namespace qor::common
