// The CSV files of the record grids: the header line, then one line per data row (a row no
// record has reached gives a line of commas). GBK, CR LF, every field followed by a comma.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "records/record_log.h"

namespace qor::records {

enum class CsvSaveResult {
    Written,
    CreateFailed,  // the file could not be created
    OpenFailed,    // its lines could not be written whole (a full disk): the old file stays
};

// Writes `path` anew: the header line, then the data lines. An existing file is replaced only
// after every line reached the disk. `error`, when given, receives the system's reason of a
// failure.
CsvSaveResult SaveRecordCsv(const QString& path, const RecordRows& rows, QString* error = nullptr);

// The data line of row `row` as GBK bytes.
QByteArray RecordCsvLine(const RecordRows& rows, std::size_t row);

// "2014-12-26 13-45-10_全部历史告警记录.csv" and "..._自动保存TSBS记录.csv" for `now`.
QString HistoryCsvName(const QDateTime& now);
QString AutoRecordsCsvName(const QDateTime& now);

}  // namespace qor::records
