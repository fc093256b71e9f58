// Whole lines appended to a text file (a CSV record, a log save): the bytes go in whole or
// not at all. After a failed or short write the file is cut back to where it ended, and a
// file that does not end in a line end (a torn write, a power cut) gets one first, so a new
// line never glues onto a partial one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace qor::common {

struct LineAppendResult {
    bool ok = false;
    bool created = false;  // the file did not exist (and, when ok, was created)
    QString error;         // the system's reason when !ok
};

// A file that stays open for a period (a log kept open) or is opened for one append.
class LineFile {
  public:
    explicit LineFile(QString path) : path_(std::move(path)) {}

    enum class Folder { Create, MustExist };

    // Opens for appending; a missing file is created, its missing folder too with
    // Folder::Create.
    LineAppendResult open(Folder folder = Folder::Create);
    // Appends `bytes` (one or more whole lines, each ending in a line end); flushed to the
    // system before it returns.
    LineAppendResult append(const QByteArray& bytes);
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    const QString& path() const { return path_; }

  private:
    LineAppendResult fail(qint64 cutBackTo, int systemError);

    QString path_;
    QFile file_;
};

// Opens, appends whole lines and closes: one record, one log save. A file this creates gets
// `header` first, in the same write: when that write fails, no file is left.
LineAppendResult AppendLines(const QString& path, const QByteArray& bytes,
                             const QByteArray& header = {},
                             LineFile::Folder folder = LineFile::Folder::Create);

}  // namespace qor::common
