/*
 * Builds CSV lines as GBK bytes and appends them to a file through a LineFile that is opened only
 * when the first line arrives. writeEncodedLine adds the header only in front of the line whose
 * open created the file. After a failed append it closes the file, and it removes a file it just
 * created. In AppendPerLine mode every successful line closes the file again, so the next line
 * reopens it.
 */
#include "common/csv_writer.h"

#include <QFile>

#include "common/text_codec.h"

namespace qor::common {

QByteArray CsvLine(const QStringList& fields) {
    QByteArray line;
    for (const QString& field : fields) {
        line += ToGbk(field);
        line += ',';
    }
    // Each field, the last one included, is followed by a comma: {"a","b"} gives the bytes a,b,
    // then CR LF.
    return line + kCrLf;
}

CsvWriter::CsvWriter(QString path, QStringList header, Mode mode)
    : path_(std::move(path)),
      header_(header.isEmpty() ? QByteArray() : CsvLine(header)),
      mode_(mode) {}

CsvWriter::~CsvWriter() {
    close();
}

void CsvWriter::close() {
    if (file_) file_->close();
    file_.reset();
}

CsvWriter::Result CsvWriter::writeLine(const QStringList& fields) {
    return writeEncodedLine(CsvLine(fields));
}

CsvWriter::Result CsvWriter::writeEncodedLine(const QByteArray& line) {
    Result result;
    bool created = false;
    if (!file_) {
        file_ = std::make_unique<LineFile>(path_);
        const LineAppendResult opened = file_->open();
        if (!opened.ok) {
            file_.reset();
            // The open reports whether it had to create the file, and that choice picks
            // CreateFailed or OpenFailed.
            result.status = opened.created ? Status::CreateFailed : Status::OpenFailed;
            result.error = opened.error;
            return result;
        }
        created = opened.created;
    }
    // The header and the line go out in one write, so a created file never holds a header
    // without the record that made it.
    const LineAppendResult appended = file_->append(created ? header_ + line : line);
    if (!appended.ok) {
        close();
        // Removing the file it just created leaves no file without its record, so the next line
        // creates it again with the header.
        if (created) QFile::remove(path_);
        result.status = created ? Status::CreateFailed : Status::OpenFailed;
        result.error = appended.error;
        return result;
    }
    result.created = created;
    if (mode_ == Mode::AppendPerLine) close();
    return result;
}

}  // namespace qor::common
