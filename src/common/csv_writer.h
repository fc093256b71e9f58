// The CSV files the tool writes: GBK, CR LF, every field followed by a comma (the last one
// too), no quoting. The header line is written when the file is created.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "common/line_file.h"

namespace qor::common {

// One line of fields as GBK bytes, ending in CR LF. Fields are written as they are: a comma
// or a line end inside a field is not escaped.
QByteArray CsvLine(const QStringList& fields);

class CsvWriter {
  public:
    enum class Mode {
        // Open, append one line and close again for every line: the file is never held open.
        AppendPerLine,
        // Open at the first line and keep the file open until close(), flushing after every
        // line, so a crash loses at most the line being written.
        KeepOpen,
    };
    enum class Status {
        Ok,
        CreateFailed,  // the file did not exist and could not be created (or its first write
                       // failed)
        OpenFailed,    // the existing file could not be opened or written
    };
    struct Result {
        Status status = Status::Ok;
        bool created = false;  // this line created the file, after its header
        QString error;         // the system's reason when !ok()
        bool ok() const { return status == Status::Ok; }
    };

    // `header` is written as the first line of a file this writer creates; none when empty.
    CsvWriter(QString path, QStringList header, Mode mode = Mode::AppendPerLine);
    ~CsvWriter();

    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // Appends one line, whole or not at all (see LineFile: a failed write is cut back, a torn
    // last line is ended first). A missing file (and its folder) is created with the header
    // first, in the same write; when that fails no file is left. After a failure the file is
    // closed, so the next line starts afresh.
    Result writeLine(const QStringList& fields);
    // The same with a line already made by CsvLine (or the same rules).
    Result writeEncodedLine(const QByteArray& line);

    // Closes a file held open; the next line opens it again.
    void close();
    bool isOpen() const { return file_ && file_->isOpen(); }
    const QString& path() const { return path_; }
    Mode mode() const { return mode_; }

  private:
    QString path_;
    QByteArray header_;
    Mode mode_;
    std::unique_ptr<LineFile> file_;
};

}  // namespace qor::common
