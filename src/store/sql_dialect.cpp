#include "store/sql_dialect.h"

namespace qor::store {

namespace {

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
    d.fileBased = true;
    // INTEGER holds 64-bit values, so unsigned 32-bit words above 2147483647 stay exact.
    d.integerType = QStringLiteral("INTEGER");
    d.localTimestampType = QStringLiteral("TEXT NOT NULL DEFAULT (datetime('now','localtime'))");
    return d;
}

}  // namespace

QStringList TableDescription::insertColumns() const {
    QStringList names;
    for (const Column& column : columns)
        if (column.kind != ColumnKind::LocalTimestamp) names << column.name;
    return names;
}

QString SqlDialect::createTable(const TableDescription& table) const {
    QStringList columns;
    for (const Column& column : table.columns) {
        const QString& type =
            column.kind == ColumnKind::LocalTimestamp ? localTimestampType : integerType;
        columns << column.name + u' ' + type;
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + u')';
}

const SqlDialect& SqliteDialect() {
    static const SqlDialect dialect = MakeSqlite();
    return dialect;
}

const SqlDialect* DialectFor(const QString& driver) {
    if (driver == SqliteDialect().driver) return &SqliteDialect();
    return nullptr;
}

QString InsertStatement(const TableDescription& table) {
    const QStringList columns = table.insertColumns();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + table.name + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + u')';
}

}  // namespace qor::store
