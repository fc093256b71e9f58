#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "common/tr.h"

namespace qor::common {

namespace {

QString SystemReason(int systemError) {
    return QString::fromLocal8Bit(std::strerror(systemError));
}

// Syncs the folder holding `file`, so the rename itself survives a power cut. A file system
// that cannot sync folders is no reason to call the save failed.
void SyncFolderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : file.left(slash == 0 ? 1 : slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileReplacer::FileReplacer(QString path) : path_(std::move(path)) {}

FileReplacer::~FileReplacer() {
    discard();
}

bool FileReplacer::fail(int systemError, const char* step) {
    failed_ = true;
    error_ = systemError != 0 ? SystemReason(systemError) : QString::fromLatin1(step);
    return false;
}

bool FileReplacer::useStandardOutput() {
    // Text already printed goes out before the file's bytes.
    std::cout.flush();
    std::fflush(stdout);
    fd_ = STDOUT_FILENO;
    ownsFd_ = false;
    direct_ = true;
    return true;
}

bool FileReplacer::open() {
    discard();
    failed_ = false;
    error_.clear();
    direct_ = false;
    if (path_ == QLatin1String("-")) {
        return useStandardOutput();
    }
    if (path_.isEmpty()) return fail(ENOENT, "empty path");
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    mode_t keepMode = 0;
    if (::stat(native.constData(), &st) == 0) {
        struct stat out {};
        if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev &&
            out.st_ino == st.st_ino) {
            // /dev/stdout, /proc/self/fd/1 and the like: the file the shell gave us.
            return useStandardOutput();
        }
        if (!S_ISREG(st.st_mode)) {
            // A device, FIFO or socket is written into; a folder fails here with its reason.
            fd_ = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) return fail(errno, "open");
            ownsFd_ = true;
            direct_ = true;
            return true;
        }
        // A symbolic link keeps pointing at the file it names: that file is replaced.
        char* resolved = ::realpath(native.constData(), nullptr);
        if (!resolved) return fail(errno, "realpath");
        target_ = QByteArray(resolved);
        std::free(resolved);
        keepMode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        target_ = native;
    } else {
        return fail(errno, "stat");
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            target_ + '.' +
            QByteArray::number(QRandomGenerator::global()->generate(), 36).rightJustified(7, '0');
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = name;
            ownsFd_ = true;
            // A replaced file keeps its permissions; a new one gets 0666 less the umask.
            if (keepMode != 0 && ::fchmod(fd_, keepMode) != 0) return fail(errno, "chmod");
            return true;
        }
        if (errno != EEXIST) return fail(errno, "open");
    }
    return fail(EEXIST, "open");
}

bool FileReplacer::write(QByteArrayView bytes) {
    if (failed_) return false;
    if (fd_ < 0) return fail(EBADF, "write");
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno, "write");
        }
        if (n == 0) return fail(ENOSPC, "write");
        data += n;
        left -= n;
    }
    return true;
}

bool FileReplacer::commit() {
    if (fd_ < 0 && !failed_) fail(EBADF, "commit");
    if (failed_) {
        const QString reason = error_;
        discard();
        error_ = reason;
        return false;
    }
    if (!ownsFd_) {
        fd_ = -1;
        return true;
    }
    // Delayed allocation reports a full disk only here, at the sync or the close.
    if (!direct_ && ::fsync(fd_) != 0) {
        const int e = errno;
        discard();
        return fail(e, "fsync");
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int e = errno;
        discard();
        return fail(e, "close");
    }
    if (direct_) return true;
    if (::rename(temp_.constData(), target_.constData()) != 0) {
        const int e = errno;
        discard();
        return fail(e, "rename");
    }
    temp_.clear();
    SyncFolderOf(target_);
    return true;
}

void FileReplacer::discard() {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

FileWriteResult ReplaceFileContents(const QString& path, QByteArrayView bytes) {
    FileReplacer file(path);
    if (file.open() && file.write(bytes) && file.commit()) return {true, {}};
    return {false, file.errorString()};
}

FileRead ReadFileBounded(const QString& path, qint64 limit, FileOrigin origin) {
    FileRead result;
    const auto failed = [&result](int systemError) {
        result.error = SystemReason(systemError);
        return result;
    };
    if (path.isEmpty()) return failed(ENOENT);
    const QByteArray native = QFile::encodeName(path);
    // A file found by the tool opens without waiting for a FIFO's writer; it is refused below.
    const int flags =
        O_RDONLY | O_NOCTTY | O_CLOEXEC | (origin == FileOrigin::Found ? O_NONBLOCK : 0);
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failed(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failed(errno);
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    if (origin == FileOrigin::Found) {
        if (!S_ISREG(st.st_mode)) {
            result.error = Tr(QOR_TEXT("common", "不是普通文件"));
            return result;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    const auto tooLarge = [&result, limit] {
        result.error = Tr(QOR_TEXT("common", "大于 %1 字节"), {QString::number(limit)});
        return result;
    };
    // A regular file that says it is larger is refused before a byte is read; the count of
    // the bytes read decides for everything else.
    if (S_ISREG(st.st_mode) && st.st_size > limit) return tooLarge();
    QByteArray bytes;
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        // One byte past the limit tells a file of exactly `limit` bytes from a larger one.
        const qint64 want = std::min(kChunk, limit + 1 - bytes.size());
        if (want <= 0) return tooLarge();
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t n = ::read(fd, bytes.data() + at, static_cast<std::size_t>(want));
        if (n < 0) {
            const int e = errno;
            bytes.resize(at);
            if (e == EINTR) continue;
            return failed(e);
        }
        bytes.resize(at + n);
        if (n == 0) break;
    }
    if (bytes.size() > limit) return tooLarge();
    result.bytes = std::move(bytes);
    return result;
}

std::string SizeLimitText(qint64 bytes) {
    if (bytes > 0 && bytes % (1024 * 1024) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace qor::common
