/*
 * Builds the NoModule.csv line and the NoModule table row for one decoded telemetry record, and
 * writes both. TelemetryCsvLine puts the record time, converted to GBK, in front of the value
 * texts of TelemetryTexts and ends the line in CR LF. TelemetryCsv hands that line to a CsvWriter
 * that was opened with the same header fields. TelemetryRecorder appends the CSV line first, then
 * inserts the table row, and keeps each one's error in its outcome.
 */
#include "telemetry/telemetry_record_store.h"

#include <QDir>
#include <QStringList>

#include "common/text_codec.h"
#include "telemetry/telemetry_fields.h"

namespace qor::telemetry {

namespace {

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The header matches the data lines only while TelemetryTexts yields its texts in the order of
// TelemetryFields(). Both start with the record-time column.
QStringList HeaderFields() {
    QStringList fields{FromUtf8(kRecordTimeColumn)};
    for (const auto& field : TelemetryFields()) fields << FromUtf8(field.name);
    return fields;
}

store::TableDescription MakeNoModuleTable() {
    store::TableDescription table;
    table.name = QStringLiteral("NoModule");
    table.columns << store::Column{FromUtf8(kRecordTimeColumn), store::ColumnKind::LocalTimestamp};
    for (const auto& field : TelemetryFields())
        table.columns << store::Column{FromUtf8(field.name), store::ColumnKind::Integer};
    return table;
}

}  // namespace

QString TelemetryCsvPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("DataAccess/NoModule.csv"));
}

QByteArray TelemetryCsvHeader() {
    return common::CsvLine(HeaderFields());
}

QByteArray TelemetryCsvLine(std::string_view recordTime, const ModuleTelemetry& t) {
    // Every value, the last one included, is followed by a comma, so a line looks like
    // "time,1,2,…,37,\r\n", with a trailing comma before CR LF.
    QByteArray line = common::ToGbk(FromUtf8(recordTime)) + ',';
    // The values are decimal digits and '-', identical in GBK and UTF-8.
    for (const std::string& text : TelemetryTexts(t)) {
        line.append(text.data(), static_cast<qsizetype>(text.size()));
        line += ',';
    }
    return line + common::kCrLf;
}

TelemetryCsv::TelemetryCsv(QString path) : writer_(std::move(path), HeaderFields()) {}

CsvAppendResult TelemetryCsv::append(std::string_view recordTime, const ModuleTelemetry& t) {
    const common::CsvWriter::Result written =
        writer_.writeEncodedLine(TelemetryCsvLine(recordTime, t));
    CsvAppendResult result;
    result.ok = written.ok();
    result.created = written.created;
    // Only these two statuses map to a status-line text. Any other failure leaves error empty
    // while ok is false, and reason carries the writer's own text either way.
    if (written.status == common::CsvWriter::Status::CreateFailed) result.error = kCsvCreateError;
    if (written.status == common::CsvWriter::Status::OpenFailed) result.error = kCsvOpenError;
    result.reason = written.error;
    return result;
}

const store::TableDescription& NoModuleTable() {
    // The function-local static is built once, on the first call, with thread-safe initialisation.
    // The returned reference stays valid for the rest of the program.
    static const store::TableDescription table = MakeNoModuleTable();
    return table;
}

QVariantList NoModuleRow(const ModuleTelemetry& t) {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(kTelemetryValueCount));
    // The row has no record-time value: the table fills RecordTime itself, so the index runs over
    // the values only, from 0 to kTelemetryValueCount-1.
    for (std::size_t i = 0; i < kTelemetryValueCount; ++i)
        values << QVariant::fromValue<qint64>(TelemetryValue(t, i));
    return values;
}

TelemetryRecorder::TelemetryRecorder(store::Connection db, QString csvPath)
    : csv_(std::move(csvPath)), table_(std::move(db), NoModuleTable()) {}

TelemetryRecorder::Outcome TelemetryRecorder::record(std::string_view recordTime,
                                                     const ModuleTelemetry& t) {
    Outcome outcome;
    // A failing CSV append does not skip the insert, so one outcome can carry both errors.
    const CsvAppendResult csv = csv_.append(recordTime, t);
    if (!csv.ok) outcome.csvError = FromUtf8(csv.error);
    outcome.dbError = table_.insert(NoModuleRow(t));
    return outcome;
}

}  // namespace qor::telemetry
