#include "store/sql_table_writer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <climits>
#include <vector>

#include "support/test_files.h"

namespace qor::store {
namespace {

using test::FreshQDir;

// Stamp (local time of the insert), then three integers.
TableDescription SamplesTable() {
    return {QStringLiteral("Samples"),
            {{QStringLiteral("Stamp"), ColumnKind::LocalTimestamp},
             {QStringLiteral("A"), ColumnKind::Integer},
             {QStringLiteral("B"), ColumnKind::Integer},
             {QStringLiteral("C"), ColumnKind::Integer}}};
}

QString FreshDbPath() {
    return QDir(FreshQDir("db")).filePath(QStringLiteral("Deep/Folder/Test.db"));
}

// Runs one statement on an open connection.
std::vector<QSqlRecord> QueryOn(const QString& connectionName, const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(connectionName));
    EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    std::vector<QSqlRecord> rows;
    while (query.next()) rows.push_back(query.record());
    return rows;
}

// Runs one statement through a connection of its own, as another program would.
std::vector<QSqlRecord> QueryFile(const QString& path, const QString& sql) {
    const QString name = QStringLiteral("test.query");
    std::vector<QSqlRecord> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        rows = QueryOn(name, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

std::vector<QSqlRecord> Rows(const QString& path) {
    return QueryFile(path, QStringLiteral("SELECT * FROM Samples"));
}

TEST(SqlDialectTest, sqliteStatementsForATable) {
    const TableDescription table = SamplesTable();
    EXPECT_EQ(table.insertColumns(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(SqliteDialect().createTable(table),
              QStringLiteral("CREATE TABLE IF NOT EXISTS Samples (Stamp TEXT NOT NULL DEFAULT "
                             "(datetime('now','localtime')), A INTEGER, B INTEGER, C INTEGER)"));
    EXPECT_EQ(InsertStatement(table),
              QStringLiteral("INSERT INTO Samples (A, B, C) VALUES (?, ?, ?)"));
    EXPECT_EQ(DialectFor(QStringLiteral("QSQLITE")), &SqliteDialect());
    EXPECT_EQ(DialectFor(QStringLiteral("QMYSQL")), nullptr);
}

TEST(SqlTableWriterTest, dataDbLivesInDataAccessOfTheDataFolder) {
    const Connection c = DataDbConnection(QStringLiteral("/data"));
    EXPECT_EQ(c.driver, QStringLiteral("QSQLITE"));
    EXPECT_EQ(c.database, QStringLiteral("/data/DataAccess/Data.db"));
    EXPECT_EQ(DataDbPath(QStringLiteral("/data")), c.database);
    EXPECT_FALSE(c.readOnly);
}

TEST(SqlTableWriterTest, createsFolderFileAndTableInWalModeWithNormalSync) {
    const QString path = FreshDbPath();
    SqlTableWriter writer(SqliteFile(path), SamplesTable());
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(QFile::exists(path)) << "nothing is made before the first insert";
    for (int i = 0; i < 3; ++i) ASSERT_EQ(writer.insert({i, 2 * i, 3 * i}), QString());
    EXPECT_TRUE(writer.isOpen());

    // synchronous is a setting of the connection, so ask the writer's own.
    const auto sync = QueryOn(writer.connectionName(), QStringLiteral("PRAGMA synchronous"));
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0].value(0).toInt(), 1) << "NORMAL";

    EXPECT_EQ(Rows(path).size(), 3u);
    const auto mode = QueryFile(path, QStringLiteral("PRAGMA journal_mode"));
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].value(0).toString(), QStringLiteral("wal"));
}

TEST(SqlTableWriterTest, valuesAreBoundNotWrittenIntoTheStatement) {
    const QString path = FreshDbPath();
    SqlTableWriter writer(SqliteFile(path), SamplesTable());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QString hostile = QStringLiteral("1); DROP TABLE Samples; --");
    ASSERT_EQ(writer.insert({QVariant::fromValue<qint64>(4294967295LL),
                             QVariant::fromValue<qint64>(INT32_MIN), hostile}),
              QString());

    const auto rows = Rows(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("A")).toLongLong(), 4294967295LL);
    EXPECT_EQ(rows[0].value(QStringLiteral("B")).toLongLong(), INT32_MIN);
    EXPECT_EQ(rows[0].value(QStringLiteral("C")).toString(), hostile);
    const QDateTime stamp = QDateTime::fromString(rows[0].value(QStringLiteral("Stamp")).toString(),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(stamp.isValid());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(2));
}

TEST(SqlTableWriterTest, twoWritersOnOneFileUseTheirOwnConnections) {
    const QString path = FreshDbPath();
    SqlTableWriter first(SqliteFile(path), SamplesTable());
    SqlTableWriter second(SqliteFile(path), SamplesTable());
    EXPECT_NE(first.connectionName(), second.connectionName());
    ASSERT_EQ(first.insert({1, 1, 1}), QString());
    ASSERT_EQ(second.insert({2, 2, 2}), QString());
    EXPECT_EQ(Rows(path).size(), 2u);
}

TEST(SqlTableWriterTest, aRowThatDoesNotFitIsRefusedAndTheConnectionStays) {
    const QString path = FreshDbPath();
    SqlTableWriter writer(SqliteFile(path), SamplesTable());
    EXPECT_FALSE(writer.insert({1, 2}).isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_EQ(writer.insert({1, 2, 3}), QString());
    EXPECT_FALSE(writer.insert({1, 2, 3, 4}).isEmpty());
    EXPECT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.insert({4, 5, 6}), QString());
    EXPECT_EQ(Rows(path).size(), 2u);
}

TEST(SqlTableWriterTest, aDriverWithoutADialectIsReported) {
    Connection c = SqliteFile(FreshDbPath());
    c.driver = QStringLiteral("QMYSQL");
    SqlTableWriter writer(c, SamplesTable());
    const QString error = writer.insert({1, 2, 3});
    EXPECT_TRUE(error.contains(QLatin1String("QMYSQL"))) << error.toStdString();
    EXPECT_FALSE(writer.isOpen());
    EXPECT_FALSE(QFile::exists(c.database));
}

TEST(SqlTableWriterTest, failuresCloseTheConnectionAndTheNextInsertStartsAfresh) {
    struct Case {
        const char* what;
        void (*prepare)(const QString& path);
        bool readOnly;
        const char* text;  // part of the database's own message
        bool repair;       // the obstacle can be removed
    };
    const Case cases[] = {
        {"a file that is not a database",
         [](const QString& path) {
             QDir().mkpath(QFileInfo(path).absolutePath());
             test::WriteBytes(path, QByteArray(4096, 'x'));
         },
         false, "not a database", true},
        {"a folder in place of the file", [](const QString& path) { QDir().mkpath(path); }, false,
         "unable to open", true},
        {"a database opened read-only",
         [](const QString& path) {
             SqlTableWriter other(SqliteFile(path), SamplesTable());
             ASSERT_EQ(other.insert({0, 0, 0}), QString());
         },
         true, "readonly", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = FreshDbPath();
        c.prepare(path);
        SqlTableWriter writer(SqliteFile(path, c.readOnly), SamplesTable());
        for (int row = 0; row < 2; ++row) {
            const QString error = writer.insert({1, 2, 3});
            EXPECT_TRUE(error.contains(QLatin1String(c.text), Qt::CaseInsensitive))
                << error.toStdString();
            EXPECT_FALSE(writer.isOpen());
        }
        if (!c.repair) continue;
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        EXPECT_EQ(writer.insert({1, 2, 3}), QString());
        EXPECT_EQ(Rows(path).size(), 1u);
    }
}

}  // namespace
}  // namespace qor::store
