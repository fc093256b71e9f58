// The one writer for files the tool replaces (.kb and .bms sets, snapshot files, trend
// exports, record CSVs): a regular file is written beside under a temporary name, every write
// and the final sync checked, and renamed over the old one only after all of that succeeded,
// so a failed save leaves the old file whole. Anything that is not a regular file (a device
// such as /dev/full, a FIFO, /dev/stdout) is written into directly and never replaced; the
// path "-" is standard output.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>

namespace qor::common {

// The outcome of a write: `error` holds the system's reason when it failed.
struct FileWriteResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// A file written piece by piece and then committed. Nothing is visible at `path` before
// commit() succeeds (for a regular file); the destructor discards an uncommitted write.
class FileReplacer {
  public:
    explicit FileReplacer(QString path);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Opens the temporary file beside a regular (or missing) file, or the special file
    // itself; false with errorString() when that fails.
    bool open();
    // Writes all of `bytes` (retrying short writes); after the first failure every further
    // write is refused and commit() fails.
    bool write(QByteArrayView bytes);
    // Syncs and closes, then renames the temporary file over `path`; false with errorString()
    // when any step failed, in which case `path` is as it was.
    bool commit();
    // Gives up: removes the temporary file.
    void discard();

    // True when `path` is written into directly (not a regular file, or standard output).
    bool writesDirectly() const { return direct_; }
    const QString& errorString() const { return error_; }

  private:
    // Writes go to standard output, as they are, nothing replaced.
    bool useStandardOutput();
    bool fail(int systemError, const char* step);

    QString path_;
    QByteArray target_;  // the file replaced (a symbolic link's target)
    QByteArray temp_;    // the temporary file's name, empty when none exists
    int fd_ = -1;
    bool ownsFd_ = false;  // false for standard output
    bool direct_ = false;
    bool failed_ = false;
    QString error_;
};

// Writes `bytes` as the whole content of `path` through FileReplacer.
FileWriteResult ReplaceFileContents(const QString& path, QByteArrayView bytes);

// Where the path of a file read came from.
enum class FileOrigin {
    // Named by a person (an argument, a file dialog): a pipe, FIFO or device is read too.
    Named,
    // Found by the tool itself (a snapshot's item, a plan's golden file): a regular file only,
    // so a FIFO never holds the run and a link to a device is refused before it is read.
    Found,
};

// The outcome of a read: the bytes, or the reason they are not there.
struct FileRead {
    std::optional<QByteArray> bytes;
    QString error;  // the system's reason, or that the file is too large or not a regular file
    explicit operator bool() const { return bytes.has_value(); }
};

// The whole file, read up to `limit` bytes: a file that holds more is refused. The bytes
// actually read are counted (files under /proc and devices report no size), and every read
// error is caught and given as the reason.
FileRead ReadFileBounded(const QString& path, qint64 limit, FileOrigin origin = FileOrigin::Named);

// A size limit as help texts state it: "64 KiB", "16 MiB" (whole units), else bytes.
std::string SizeLimitText(qint64 bytes);

}  // namespace qor::common
