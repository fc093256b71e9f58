// NoModule.csv: the CSV mirror of every decoded telemetry record, in DataAccess/ of the
// data folder. GBK, CR LF, every field (the last one too) followed by a comma, no quoting.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

#include "telemetry/module_telemetry.h"

namespace qor::store {

inline constexpr std::string_view kCsvCreateError = "创建数据记录文件出错！";
inline constexpr std::string_view kCsvOpenError = "打开数据记录文件出错！";

struct CsvAppendResult {
    bool ok = false;
    bool created = false;    // the file did not exist and was created with its header
    std::string_view error;  // status-line text on failure (one of the two above), else empty
};

// <dataDir>/DataAccess/NoModule.csv
QString TelemetryCsvPath(const QString& dataDir);

// The header line and one data line, each ending in CR LF, as GBK bytes.
QByteArray TelemetryCsvHeader();
QByteArray TelemetryCsvLine(std::string_view recordTime, const telemetry::ModuleTelemetry& t);

// Appends one data line, opening and closing the file. A missing file (and a missing
// DataAccess folder) is created, the header written and then the data line of this record.
// A file that cannot be created or opened is reported and nothing else happens.
CsvAppendResult AppendTelemetryCsv(const QString& dataDir, std::string_view recordTime,
                                   const telemetry::ModuleTelemetry& t);

}  // namespace qor::store
