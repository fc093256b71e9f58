#include "store/sql_dialect.h"

#include "telemetry/telemetry_fields.h"

namespace qor::store {

namespace {

QStringList ValueColumns() {
    QStringList columns;
    for (const auto& field : telemetry::TelemetryFields())
        columns << QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size()));
    return columns;
}

SqlDialect MakeSqlite() {
    SqlDialect d;
    d.driver = QStringLiteral("QSQLITE");
    // The insert runs on the GUI thread: wait briefly for another writer, then report.
    d.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=250");
    d.readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");
    // WAL lets a reader look at the table while the tool writes; NORMAL syncs at checkpoints
    // only, which is safe in WAL mode and keeps one insert per second cheap.
    d.setup << QStringLiteral("PRAGMA journal_mode=WAL")
            << QStringLiteral("PRAGMA synchronous=NORMAL");
    // INTEGER holds 64-bit values, so unsigned 32-bit words above 2147483647 stay exact.
    QStringList columns{
        QStringLiteral("RecordTime TEXT NOT NULL DEFAULT (datetime('now','localtime'))")};
    for (const QString& name : ValueColumns()) columns << name + QStringLiteral(" INTEGER");
    d.createTable = QStringLiteral("CREATE TABLE IF NOT EXISTS NoModule (") +
                    columns.join(QStringLiteral(", ")) + QStringLiteral(")");
    return d;
}

}  // namespace

const SqlDialect& SqliteDialect() {
    static const SqlDialect dialect = MakeSqlite();
    return dialect;
}

QString TelemetryInsertStatement() {
    const QStringList columns = ValueColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO NoModule (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace qor::store
