#include "store/sql_dialect.h"

namespace qor::store {

namespace {

SqlDialect MakeSqlite() {
    SqlDialect d;
    d.driver = QStringLiteral("QSQLITE");
    // Connections of this process share Data.db (the forwarder's thread beside the writers):
    // each waits for the others' locks (database_connection.h).
    d.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
    d.readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");
    // WAL lets a reader look at the table while the tool writes; NORMAL syncs at checkpoints
    // only, which is safe in WAL mode and keeps one insert per second cheap.
    d.setup << QStringLiteral("PRAGMA journal_mode=WAL")
            << QStringLiteral("PRAGMA synchronous=NORMAL");
    d.fileBased = true;
    // The write lock at BEGIN, where SQLite waits for it: a deferred transaction that reads
    // first and then writes is refused at once when another connection wrote meanwhile.
    d.beginWrite = QStringLiteral("BEGIN IMMEDIATE");
    // INTEGER holds 64-bit values, so unsigned 32-bit words above 2147483647 stay exact.
    d.integerType = QStringLiteral("INTEGER");
    d.localTimestampType = QStringLiteral("TEXT NOT NULL DEFAULT (datetime('now','localtime'))");
    d.textType = QStringLiteral("TEXT");
    d.timestampType = QStringLiteral("TEXT");
    d.serverTimestampType = QStringLiteral("TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP");
    // AUTOINCREMENT: an id is never handed out twice, not even after the newest row was
    // deleted, so a forwarder that remembers the last id it sent never skips a row.
    d.rowIdType = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    d.skipDuplicatesClause = QStringLiteral(" ON CONFLICT (%1) DO NOTHING");
    d.columnsQuery =
        QStringLiteral("SELECT name, lower(type) FROM pragma_table_info(?) ORDER BY cid");
    // A table without an INTEGER PRIMARY KEY still numbers its rows by rowid, and
    // last_insert_rowid() is the row this connection inserted last.
    d.lastInsertedColumn = QStringLiteral("(SELECT %2 FROM %1 WHERE rowid = last_insert_rowid())");
    return d;
}

SqlDialect MakePostgres() {
    SqlDialect d;
    d.driver = QStringLiteral("QPSQL");
    // A server that does not answer is given up after a few seconds (the forwarder retries).
    d.connectOptions = QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeoutMs / 1000);
    d.readOnlyOption = QStringLiteral("options='-c default_transaction_read_only=on'");
    d.beginWrite = QStringLiteral("BEGIN");
    d.integerType = QStringLiteral("BIGINT");
    d.localTimestampType = QStringLiteral("timestamp NOT NULL DEFAULT localtimestamp(0)");
    d.textType = QStringLiteral("TEXT");
    d.timestampType = QStringLiteral("timestamptz");
    d.serverTimestampType = QStringLiteral("timestamptz NOT NULL DEFAULT now()");
    d.rowIdType = QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    d.foldsNames = true;
    d.skipDuplicatesClause = QStringLiteral(" ON CONFLICT (%1) DO NOTHING");
    d.columnsQuery = QStringLiteral(
        "SELECT column_name, data_type FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND table_name = lower(?) "
        "ORDER BY ordinal_position");
    return d;
}

}  // namespace

QStringList TableDescription::insertColumns() const {
    QStringList names;
    for (const Column& column : columns)
        if (column.kind != ColumnKind::LocalTimestamp && column.kind != ColumnKind::RowId &&
            column.kind != ColumnKind::ServerTimestamp)
            names << column.name;
    return names;
}

const Column* TableDescription::column(const QString& columnName) const {
    for (const Column& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QString SqlDialect::typeOf(ColumnKind kind) const {
    switch (kind) {
        case ColumnKind::Integer:
            return integerType;
        case ColumnKind::LocalTimestamp:
            return localTimestampType;
        case ColumnKind::Text:
            return textType;
        case ColumnKind::Timestamp:
            return timestampType;
        case ColumnKind::ServerTimestamp:
            return serverTimestampType;
        case ColumnKind::RowId:
            return rowIdType;
    }
    return integerType;
}

QString SqlDialect::reportedTypeOf(ColumnKind kind) const {
    if (driver == QStringLiteral("QPSQL")) {
        switch (kind) {
            case ColumnKind::Integer:
            case ColumnKind::RowId:
                return QStringLiteral("bigint");
            case ColumnKind::LocalTimestamp:
                return QStringLiteral("timestamp without time zone");
            case ColumnKind::Text:
                return QStringLiteral("text");
            case ColumnKind::Timestamp:
            case ColumnKind::ServerTimestamp:
                return QStringLiteral("timestamp with time zone");
        }
    }
    return typeOf(kind).toLower();
}

QString SqlDialect::createTable(const TableDescription& table) const {
    QStringList columns;
    for (const Column& column : table.columns) columns << column.name + u' ' + typeOf(column.kind);
    if (!table.uniqueKey.isEmpty())
        columns << QStringLiteral("UNIQUE (") + table.uniqueKey.join(QStringLiteral(", ")) + u')';
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + u')';
}

QString SqlDialect::insertSkippingDuplicates(const TableDescription& table) const {
    QString statement = InsertStatement(table);
    if (!table.uniqueKey.isEmpty())
        statement += skipDuplicatesClause.arg(table.uniqueKey.join(QStringLiteral(", ")));
    return statement;
}

const SqlDialect& SqliteDialect() {
    static const SqlDialect dialect = MakeSqlite();
    return dialect;
}

const SqlDialect& PostgresDialect() {
    static const SqlDialect dialect = MakePostgres();
    return dialect;
}

const SqlDialect* DialectFor(const QString& driver) {
    if (driver == SqliteDialect().driver) return &SqliteDialect();
    if (driver == PostgresDialect().driver) return &PostgresDialect();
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
