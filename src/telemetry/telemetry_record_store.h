// Where every decoded telemetry record is kept: the NoModule.csv mirror in DataAccess/ of
// the data folder and the NoModule table (RecordTime set by the database, then the 37 values
// in the order of TelemetryFields()).
#pragma once

#include "protocol/tr_text.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <string_view>

#include "common/csv_writer.h"
#include "store/sql_dialect.h"
#include "store/sql_table_writer.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

inline constexpr std::string_view kCsvCreateError =
    QOR_TRANSLATE_NOOP("telemetry", "创建数据记录文件出错！");
inline constexpr std::string_view kCsvOpenError =
    QOR_TRANSLATE_NOOP("telemetry", "打开数据记录文件出错！");

struct CsvAppendResult {
    bool ok = false;
    bool created = false;    // the file did not exist and was created with its header
    std::string_view error;  // status-line text on failure (one of the two above), else empty
    QString reason;          // the system's reason on failure
};

// <dataDir>/DataAccess/NoModule.csv
QString TelemetryCsvPath(const QString& dataDir);

// The header line and one data line, each ending in CR LF, as GBK bytes.
QByteArray TelemetryCsvHeader();
QByteArray TelemetryCsvLine(std::string_view recordTime, const ModuleTelemetry& t);

// The NoModule.csv mirror: every line opens, appends and closes the file. A missing file
// (and a missing DataAccess folder) is created, the header written and then the data line
// of this record. A file that cannot be created or opened is reported and nothing else
// happens.
class TelemetryCsv {
  public:
    explicit TelemetryCsv(QString path);
    CsvAppendResult append(std::string_view recordTime, const ModuleTelemetry& t);
    const QString& path() const { return writer_.path(); }

  private:
    common::CsvWriter writer_;
};

// The NoModule table: RecordTime (local time of the insert), then the 37 values as integers.
const store::TableDescription& NoModuleTable();

// The 37 values of one record in the order of NoModuleTable().insertColumns(), as 64-bit
// integers so that unsigned 32-bit words above 2147483647 stay exact.
QVariantList NoModuleRow(const ModuleTelemetry& t);

// One call that keeps a record: the CSV line first, then the table row. A failing file or
// database is reported in the outcome and stops neither the other nor the next record.
class TelemetryRecorder {
  public:
    struct Outcome {
        QString csvError;  // status-line text (kCsvCreateError or kCsvOpenError), else empty
        QString dbError;   // the database's own text, else empty
    };

    TelemetryRecorder(store::Connection db, QString csvPath);

    Outcome record(std::string_view recordTime, const ModuleTelemetry& t);

    TelemetryCsv& csv() { return csv_; }
    store::SqlTableWriter& table() { return table_; }

  private:
    TelemetryCsv csv_;
    store::SqlTableWriter table_;
};

}  // namespace qor::telemetry
