/*
 * Builds CSV text from a RecordRows grid cell by cell and writes it as GBK through a FileReplacer.
 * The path changes only on commit, so a failed save leaves the old file. File names carry the time
 * given by the caller.
 */
#include "records/record_csv.h"

#include <QStringEncoder>

#include "common/text_codec.h"
#include "common/whole_file.h"

namespace qor::records {

namespace {

// Lines are encoded in blocks: one encoder pass per block instead of one per line.
constexpr std::size_t kLinesPerBlock = 2048;

// Every field, the last one included, is followed by a comma. A row with empty cells still yields
// one comma per column.
void AppendFields(QString& out, const RecordRows& rows, std::size_t row) {
    for (int c = 0; c < rows.columnCount(); ++c) {
        const std::string text = rows.cell(row, c);
        out += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        out += u',';
    }
    out += QLatin1String(common::kCrLf);
}

// For example, 2014-12-26 13:45:10 gives "2014-12-26 13-45-10" followed by the suffix.
QString DatedName(const QDateTime& now, const QString& suffix) {
    return now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + suffix;
}

}  // namespace

QByteArray RecordCsvLine(const RecordRows& rows, std::size_t row) {
    QString line;
    AppendFields(line, rows, row);
    return common::ToGbk(line);
}

CsvSaveResult SaveRecordCsv(const QString& path, const RecordRows& rows, QString* error) {
    common::FileReplacer file(path);
    // The error text is read before discard(), so the system's reason is still there, and discard
    // keeps the existing file in place.
    const auto failed = [&](CsvSaveResult result) {
        if (error) *error = file.errorString();
        file.discard();
        return result;
    };
    if (!file.open()) return failed(CsvSaveResult::CreateFailed);
    QString header;
    for (const std::string_view field : rows.csvHeader()) {
        header += QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
        header += u',';
    }
    header += QLatin1String(common::kCrLf);
    if (!file.write(common::ToGbk(header))) return failed(CsvSaveResult::OpenFailed);
    // One encoder serves all blocks, instead of a conversion per line.
    QStringEncoder encoder("GBK");
    QString block;
    const std::size_t count = rows.rowCount();
    // Rows are numbered from 1 to rowCount(), as the logs number them.
    for (std::size_t row = 1; row <= count; ++row) {
        AppendFields(block, rows, row);
        // Writes after every 2048th line and after the last one. With 5000 rows that means writes
        // after rows 2048, 4096 and 5000. With no rows the loop does not run and the file holds
        // only the header.
        if (row % kLinesPerBlock == 0 || row == count) {
            if (!file.write(QByteArray(encoder.encode(block))))
                return failed(CsvSaveResult::OpenFailed);
            block.clear();
        }
    }
    // A failed commit is reported as OpenFailed too.
    return file.commit() ? CsvSaveResult::Written : failed(CsvSaveResult::OpenFailed);
}

QString HistoryCsvName(const QDateTime& now) {
    return DatedName(now, QStringLiteral("_全部历史告警记录.csv"));
}

QString AutoRecordsCsvName(const QDateTime& now) {
    return DatedName(now, QStringLiteral("_自动保存TSBS记录.csv"));
}

}  // namespace qor::records
