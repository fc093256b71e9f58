#include "common/csv_writer.h"

#include <QDir>
#include <QFileInfo>

#include "common/text_codec.h"

namespace qor::common {

QByteArray CsvLine(const QStringList& fields) {
    QByteArray line;
    for (const QString& field : fields) {
        line += ToGbk(field);
        line += ',';
    }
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

CsvWriter::Result CsvWriter::open(QByteArray& prefix) {
    Result result;
    auto file = std::make_unique<QFile>(path_);
    const QFileInfo info(path_);
    // A dangling link counts as present: appending through it makes its target, as the
    // file would be made on the first line without a header.
    if (info.exists() || info.isSymLink()) {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            result.status = Status::OpenFailed;
            return result;
        }
    } else {
        QDir().mkpath(info.absolutePath());
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            result.status = Status::CreateFailed;
            return result;
        }
        result.created = true;
        prefix = header_;
    }
    file_ = std::move(file);
    return result;
}

CsvWriter::Result CsvWriter::writeLine(const QStringList& fields) {
    return writeEncodedLine(CsvLine(fields));
}

CsvWriter::Result CsvWriter::writeEncodedLine(const QByteArray& line) {
    QByteArray bytes;
    Result result;
    if (!file_) {
        result = open(bytes);
        if (!result.ok()) return result;
    }
    bytes += line;
    // The header and the line go out in one write, so a created file never holds a header
    // without the record that made it.
    bool written = file_->write(bytes) == bytes.size();
    if (mode_ == Mode::KeepOpen) {
        written = file_->flush() && written;
    } else {
        file_->close();
    }
    if (!written || file_->error() != QFileDevice::NoError) {
        close();
        result.status = result.created ? Status::CreateFailed : Status::OpenFailed;
        return result;
    }
    if (mode_ == Mode::AppendPerLine) file_.reset();
    return result;
}

}  // namespace qor::common
