// Small file helpers shared by the app-core tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>

#include "support/test_dirs.h"

namespace qor::test {

// Each call makes a new numbered folder below ProcessDir(), returned as a QString.
inline QString FreshQDir(const char* hint) {
    return QString::fromStdString(FreshDir(hint).string());
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write fixture");
    file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty file both give an empty array.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// How many descriptors of this process are open on the file.
inline int OpenHandleCount(const QString& path) {
    // weakly_canonical gives an absolute, resolved path, even for a file that does not exist, so
    // it can equal the absolute targets the descriptor links hold.
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::path(path.toStdString()));
    int count = 0;
    // Each entry of the Linux /proc/self/fd folder is a link to what that descriptor has open; an
    // entry whose link cannot be read is skipped and not counted.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto linked = std::filesystem::read_symlink(entry.path(), ec);
        if (!ec && linked == target) ++count;
    }
    return count;
}

}  // namespace qor::test
