#include "common/line_file.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace qor::common {
namespace {

QString SystemReason(const QFile& file, int systemError) {
    QString reason = file.errorString();
    // Qt names some failed writes "Unknown error"; the system's reason is in errno then.
    if ((reason.isEmpty() || reason == QLatin1String("Unknown error")) && systemError != 0)
        reason = QString::fromLocal8Bit(std::strerror(systemError));
    return reason;
}

// The bytes `file` ends with (at most two), read without moving the append position.
QByteArray Tail(QFile& file) {
    const qint64 size = file.size();
    if (size == 0) return {};
    QFile reader(file.fileName());
    if (!reader.open(QIODevice::ReadOnly) || !reader.seek(std::max<qint64>(0, size - 2))) return {};
    return reader.read(2);
}

}  // namespace

LineAppendResult LineFile::fail(qint64 cutBackTo, int systemError) {
    LineAppendResult result;
    result.error = SystemReason(file_, systemError);
    // What went in of a failed write is taken out again: the file ends with whole lines.
    if (cutBackTo >= 0 && file_.isOpen()) {
        file_.unsetError();
        if (!file_.resize(cutBackTo) && result.error.isEmpty()) result.error = file_.errorString();
    }
    return result;
}

LineAppendResult LineFile::open(Folder folder) {
    LineAppendResult result;
    if (file_.isOpen()) {
        result.ok = true;
        return result;
    }
    file_.setFileName(path_);
    const QFileInfo info(path_);
    // A dangling link counts as present: appending through it makes its target.
    const bool exists = info.exists() || info.isSymLink();
    if (!exists && folder == Folder::Create) QDir().mkpath(info.absolutePath());
    errno = 0;
    // Unbuffered: every line reaches the system at once, and nothing is left in a buffer
    // that would stop a failed write from being cut back.
    if (!file_.open(exists ? QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered
                           : QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        result = fail(-1, errno);
    else
        result.ok = true;
    result.created = !exists;
    return result;
}

LineAppendResult LineFile::append(const QByteArray& bytes) {
    if (!file_.isOpen()) return fail(-1, 0);
    const qint64 before = file_.size();
    QByteArray out;
    const QByteArray tail = Tail(file_);
    if (!tail.isEmpty() && !tail.endsWith('\n')) out = "\r\n";  // complete a torn last line
    out += bytes;
    errno = 0;
    if (file_.write(out) != out.size() || !file_.flush() || file_.error() != QFileDevice::NoError)
        return fail(before, errno);
    LineAppendResult result;
    result.ok = true;
    return result;
}

LineAppendResult AppendLines(const QString& path, const QByteArray& bytes, const QByteArray& header,
                             LineFile::Folder folder) {
    LineFile file(path);
    const LineAppendResult opened = file.open(folder);
    if (!opened.ok) return opened;
    LineAppendResult appended = file.append(opened.created ? header + bytes : bytes);
    appended.created = opened.created;
    if (!appended.ok && opened.created) {
        file.close();
        QFile::remove(path);  // no file rather than an empty one
    }
    return appended;
}

}  // namespace qor::common
