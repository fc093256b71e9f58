#include "store/telemetry_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "telemetry/telemetry_fields.h"

namespace qor::store {

namespace {

QByteArray Gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray Gbk(std::string_view utf8) {
    return Gbk(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace

QString TelemetryCsvPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("DataAccess/NoModule.csv"));
}

QByteArray TelemetryCsvHeader() {
    QByteArray line = Gbk(telemetry::kRecordTimeColumn) + ',';
    for (const auto& field : telemetry::TelemetryFields()) line += Gbk(field.name) + ',';
    return line + "\r\n";
}

QByteArray TelemetryCsvLine(std::string_view recordTime, const telemetry::ModuleTelemetry& t) {
    QByteArray line = Gbk(recordTime) + ',';
    // The values are decimal digits and '-', identical in GBK and UTF-8.
    for (const std::string& text : telemetry::TelemetryTexts(t)) {
        line.append(text.data(), static_cast<qsizetype>(text.size()));
        line += ',';
    }
    return line + "\r\n";
}

CsvAppendResult AppendTelemetryCsv(const QString& dataDir, std::string_view recordTime,
                                   const telemetry::ModuleTelemetry& t) {
    CsvAppendResult result;
    const QString path = TelemetryCsvPath(dataDir);
    QFile file(path);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            result.error = kCsvOpenError;
            return result;
        }
    } else {
        QDir().mkpath(info.absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            result.error = kCsvCreateError;
            return result;
        }
        result.created = true;
    }
    QByteArray bytes = result.created ? TelemetryCsvHeader() : QByteArray();
    bytes += TelemetryCsvLine(recordTime, t);
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        result.error = result.created ? kCsvCreateError : kCsvOpenError;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace qor::store
