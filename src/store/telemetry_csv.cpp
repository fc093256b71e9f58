/*
 * Builds the lines of NoModule.csv and appends one per decoded telemetry record. The header is the
 * record-time column followed by the name of each telemetry field. A data line is the record time
 * in GBK, then each field's text, each followed by a comma, and ends in CR LF. AppendTelemetryCsv
 * hands the encoded line to common::CsvWriter together with the header fields, then turns the
 * writer's status into a CsvAppendResult.
 */
#include "store/telemetry_csv.h"

#include <QDir>
#include <QStringList>

#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "telemetry/telemetry_fields.h"

namespace qor::store {

namespace {

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The record time comes first, then one name per entry of TelemetryFields() in that order;
// TelemetryCsvLine also puts the record time first.
QStringList HeaderFields() {
    QStringList fields{FromUtf8(telemetry::kRecordTimeColumn)};
    for (const auto& field : telemetry::TelemetryFields()) fields << FromUtf8(field.name);
    return fields;
}

}  // namespace

QString TelemetryCsvPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("DataAccess/NoModule.csv"));
}

QByteArray TelemetryCsvHeader() {
    return common::CsvLine(HeaderFields());
}

QByteArray TelemetryCsvLine(std::string_view recordTime, const telemetry::ModuleTelemetry& t) {
    // Only the record time is converted to GBK; the values that follow are appended as raw bytes.
    QByteArray line = common::ToGbk(FromUtf8(recordTime)) + ',';
    // The values are decimal digits and '-', identical in GBK and UTF-8.
    for (const std::string& text : telemetry::TelemetryTexts(t)) {
        line.append(text.data(), static_cast<qsizetype>(text.size()));
        line += ',';
    }
    return line + common::kCrLf;
}

CsvAppendResult AppendTelemetryCsv(const QString& dataDir, std::string_view recordTime,
                                   const telemetry::ModuleTelemetry& t) {
    // The writer gets the header fields as well as the path, so a file it creates starts with the
    // header line.
    common::CsvWriter writer(TelemetryCsvPath(dataDir), HeaderFields());
    const common::CsvWriter::Result written =
        writer.writeEncodedLine(TelemetryCsvLine(recordTime, t));
    CsvAppendResult result;
    result.ok = written.ok();
    result.created = written.created;
    // Only CreateFailed and OpenFailed set an error text; any other status leaves error empty,
    // whatever ok says.
    if (written.status == common::CsvWriter::Status::CreateFailed) result.error = kCsvCreateError;
    if (written.status == common::CsvWriter::Status::OpenFailed) result.error = kCsvOpenError;
    return result;
}

}  // namespace qor::store
