/*
 * Describes the Outbox and ForwardPosition tables, keeps the station's UUID in the data folder,
 * and turns a row's bound values into the outbox payload and back. The table descriptions are
 * built once, on first use, and returned by reference. ServerTable widens a local table
 * description with the station and outbox columns. ShapeDifference then checks the columns an
 * existing table reports against such a description in one dialect.
 */
#include "store/outbox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include "common/whole_file.h"

namespace qor::store {

namespace {

// The id column is a RowId, so the database numbers it. The empty unique key means createTable
// adds no UNIQUE clause.
TableDescription MakeOutbox() {
    return {QStringLiteral("Outbox"),
            {{QStringLiteral("id"), ColumnKind::RowId},
             {QStringLiteral("kind"), ColumnKind::Text},
             {QStringLiteral("record_time"), ColumnKind::Text},
             {QStringLiteral("port"), ColumnKind::Text},
             {QStringLiteral("serial_number"), ColumnKind::Text},
             {QStringLiteral("payload"), ColumnKind::Text}},
            {}};
}

// The server URL is the unique key, so there is one position row per server.
TableDescription MakeForwardPosition() {
    return {QStringLiteral("ForwardPosition"),
            {{QStringLiteral("server"), ColumnKind::Text},
             {QStringLiteral("last_id"), ColumnKind::Integer}},
            {QStringLiteral("server")}};
}

bool ValidStationId(const QString& id) {
    // QUuid::fromString gives a null UUID for text that does not parse, so such text counts as no
    // id.
    return !QUuid::fromString(id).isNull();
}

}  // namespace

QString StationIdPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("StationId.txt"));
}

Station LoadStation(const QString& dataDir, QString* error) {
    Station station;
    station.hostName = QSysInfo::machineHostName();
    const QString path = StationIdPath(dataDir);
    // A station id is a UUID on one line: anything longer is not one.
    constexpr qint64 kStationIdFileLimit = 4096;
    // When the read does not succeed, or its text is not a UUID, a new id is made and written
    // below.
    if (const common::FileRead in = common::ReadFileBounded(path, kStationIdFileLimit)) {
        // trimmed() drops the newline written with the id below, and any surrounding blanks.
        const QString kept = QString::fromLatin1(*in.bytes).trimmed();
        if (ValidStationId(kept)) {
            station.id = kept;
            return station;
        }
    }
    station.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The folder must exist before QSaveFile can open. QSaveFile writes a temporary file and
    // replaces StationId.txt only on commit(), so the old file is never left half written.
    QDir().mkpath(dataDir);
    QSaveFile out(path);
    const bool kept = out.open(QIODevice::WriteOnly) &&
                      out.write(station.id.toLatin1() + '\n') > 0 && out.commit();
    // The new id is still returned, so the station works for this run. The next run makes yet
    // another id.
    if (!kept && error) *error = QStringLiteral("cannot keep the station id in %1").arg(path);
    return station;
}

const TableDescription& OutboxTable() {
    static const TableDescription table = MakeOutbox();
    return table;
}

const TableDescription& ForwardPositionTable() {
    static const TableDescription table = MakeForwardPosition();
    return table;
}

QString EncodePayload(const QVariantList& values) {
    // The common case, a row of integers, is written directly (the GUI thread writes it).
    QString text(1, u'[');
    // Any value that is not a QString is written with toLongLong(). For example, {3, 70000}
    // becomes "[3,70000]" without going through JSON.
    bool integers = true;
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString) {
            integers = false;
            // On the first string, the partial text is dropped and the whole row is encoded again
            // through QJsonArray, which quotes and escapes strings. For example, {1, "a"} becomes
            // [1,"a"].
            break;
        }
        if (text.size() > 1) text += u',';
        text += QString::number(v.toLongLong());
    }
    if (integers) return text + u']';
    QJsonArray array;
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString)
            array.append(v.toString());
        else
            array.append(v.toLongLong());
    }
    // Compact output has no spaces, the same form as the direct integer path.
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool DecodePayload(const QString& payload, qsizetype count, QVariantList& values) {
    values.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    // A payload that is not an array, or whose length differs from the table's insert column
    // count, is refused before any value is read.
    if (!doc.isArray() || doc.array().size() != count) return false;
    for (const QJsonValue& v : doc.array()) {
        if (v.isString())
            values << v.toString();
        else if (v.isDouble())
            values << QVariant::fromValue<qint64>(v.toInteger());
        else
            return false;
    }
    return true;
}

TableDescription ServerTable(const TableDescription& local) {
    TableDescription server;
    server.name = local.name;
    for (Column column : local.columns) {
        // On the server, the local time stamp is a value the writer binds rather than a default. A
        // Timestamp column is among insertColumns(), while a LocalTimestamp column is not.
        if (column.kind == ColumnKind::LocalTimestamp) column.kind = ColumnKind::Timestamp;
        server.columns << column;
    }
    server.columns << Column{QString::fromLatin1(kStationIdColumn), ColumnKind::Text}
                   << Column{QString::fromLatin1(kHostNameColumn), ColumnKind::Text}
                   << Column{QString::fromLatin1(kPortColumn), ColumnKind::Text}
                   << Column{QString::fromLatin1(kSerialNumberColumn), ColumnKind::Text}
                   << Column{QString::fromLatin1(kOutboxIdColumn), ColumnKind::Integer}
                   << Column{QString::fromLatin1(kReceivedAtColumn), ColumnKind::ServerTimestamp};
    // With insertSkippingDuplicates, a row sent again by the same station carries the same
    // outbox_id and is skipped.
    server.uniqueKey = {QString::fromLatin1(kStationIdColumn),
                        QString::fromLatin1(kOutboxIdColumn)};
    return server;
}

QString ShapeDifference(const TableDescription& expected,
                        const QList<QPair<QString, QString>>& actual, const SqlDialect& dialect) {
    // On engines that fold names, expected names are lower-cased to match what the engine reports.
    // The comparison itself ignores case, so this mainly shapes the messages.
    const auto name = [&dialect](const QString& n) { return dialect.foldsNames ? n.toLower() : n; };
    QStringList differences;
    for (const Column& column : expected.columns) {
        const QString want = dialect.reportedTypeOf(column.kind);
        bool found = false;
        for (const auto& [actualName, actualType] : actual) {
            if (actualName.compare(name(column.name), Qt::CaseInsensitive) != 0) continue;
            found = true;
            // Types are compared in lower case against reportedTypeOf. For example, a Postgres
            // Integer column reported as "integer" gives "column x is integer, expected bigint".
            if (actualType.toLower() != want)
                differences << QStringLiteral("column %1 is %2, expected %3")
                                   .arg(actualName, actualType, want);
        }
        if (!found) differences << QStringLiteral("column %1 is missing").arg(name(column.name));
    }
    // column() also ignores case, so only names absent from the description in any case are
    // reported.
    for (const auto& [actualName, actualType] : actual)
        if (!expected.column(actualName))
            differences
                << QStringLiteral("column %1 (%2) is not expected").arg(actualName, actualType);
    // The result is empty exactly when no difference was found.
    return differences.join(QStringLiteral("; "));
}

}  // namespace qor::store
