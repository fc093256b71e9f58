/*
 * Drives TelemetryRecorder, which writes each record both to the data database and to the CSV
 * file, past one obstacle at a time placed in or at DataAccess. Each case checks that only the
 * blocked part reports an error for the first record and that the other part still keeps it. The
 * obstacle is then removed, and the same recorder must store the second record in both places. Row
 * and line counts show which first records survived.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "store/sql_table_writer.h"
#include "support/test_files.h"
#include "telemetry/record_store_fixture.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::telemetry {
namespace {

using testing::EdgeRecord;
using testing::FreshDataDir;
using testing::ReadAll;

// Counts NoModule rows through its own named connection and returns -1 when the database will not
// open or the query fails.
int TableRows(const QString& path) {
    int count = -1;
    {
        // The inner scope destroys db and query before removeDatabase, which Qt expects when a
        // connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "recorder.rows");
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM NoModule")) &&
            query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("recorder.rows");
    return count;
}

// The error texts are string_views, so they are converted from UTF-8 using their explicit sizes
// rather than relying on a terminating null.
const QString kCreateText = QString::fromUtf8(kCsvCreateError.data(), kCsvCreateError.size());
const QString kOpenText = QString::fromUtf8(kCsvOpenError.data(), kCsvOpenError.size());

// Each obstacle is reported by the part it blocks; the other part keeps the record, and the
// recorder keeps both once the obstacle is gone.
TEST(TelemetryRecorderTest, eachFailureIsReportedByItsOwnPartAndLaterRecordsAreKept) {
    struct Case {
        const char* what;
        QString (*prepare)(const QString& access);  // gives the obstacle; empty for none
        // Refers to kOpenText, kCreateText or the local none, all of which outlive the loop.
        const QString& csvError;
        const char* dbText;  // part of the database's message; nothing when empty
    };
    const QString none;
    const Case cases[] = {
        {"nothing in the way", [](const QString&) { return QString(); }, none, ""},
        {"a folder named NoModule.csv",
         [](const QString& access) {
             QDir().mkpath(access + QStringLiteral("/NoModule.csv"));
             return access + QStringLiteral("/NoModule.csv");
         },
         kOpenText, ""},
        {"a folder named Data.db",
         [](const QString& access) {
             QDir().mkpath(access + QStringLiteral("/Data.db"));
             return access + QStringLiteral("/Data.db");
         },
         none, "unable to open"},
        {"a file named DataAccess",
         [](const QString& access) {
             // A plain file at the DataAccess path stops the CSV folder from being created and the
             // database from opening, so both parts report an error.
             test::WriteBytes(access, "x");
             return access;
         },
         kCreateText, "unable to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dir = FreshDataDir();
        const QString obstacle = c.prepare(QDir(dir).filePath(QStringLiteral("DataAccess")));
        if (!obstacle.isEmpty()) {
            ASSERT_TRUE(QFileInfo::exists(obstacle));
        }

        // One recorder serves both records, so the second record shows it recovers without being
        // rebuilt.
        TelemetryRecorder recorder(store::DataDbConnection(dir), TelemetryCsvPath(dir));
        const TelemetryRecorder::Outcome first =
            recorder.record("2014-12-26 13-45-10", EdgeRecord());
        EXPECT_EQ(first.csvError, c.csvError);
        // A non-empty dbText means the database part must report an error containing that text.
        if (*c.dbText) {
            EXPECT_TRUE(first.dbError.contains(QLatin1String(c.dbText)))
                << first.dbError.toStdString();
        } else {
            EXPECT_EQ(first.dbError, QString());
        }

        if (!obstacle.isEmpty()) {
            // A folder obstacle needs removeRecursively; a file needs QFile::remove.
            ASSERT_TRUE(QFileInfo(obstacle).isDir() ? QDir(obstacle).removeRecursively()
                                                    : QFile::remove(obstacle));
        }
        const TelemetryRecorder::Outcome second =
            recorder.record("2014-12-26 13-45-11", EdgeRecord());
        EXPECT_EQ(second.csvError, QString());
        EXPECT_EQ(second.dbError, QString());

        const bool csvKeptFirst = c.csvError.isEmpty();
        const bool dbKeptFirst = !*c.dbText;
        const QByteArray csv = ReadAll(TelemetryCsvPath(dir));
        EXPECT_TRUE(csv.startsWith(TelemetryCsvHeader()));
        // The CSV holds the header plus one line per kept record: 3 line ends when both records
        // were written, 2 when only the second was.
        EXPECT_EQ(csv.count('\n'), csvKeptFirst ? 3 : 2);
        EXPECT_EQ(TableRows(store::DataDbPath(dir)), dbKeptFirst ? 2 : 1);
    }
}

}  // namespace
}  // namespace qor::telemetry
