// Two stations (two `qorbms watch --record --database` processes, each against its own
// `qorbms simulate` module) fill one PostgreSQL database, and a server restart in the middle
// loses and doubles nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "support/pg_environment.h"
#include "support/test_dirs.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

// QORBMS_EXE is a path fixed at build time; every test starts that executable as a child process.
const QString kExe = QStringLiteral(QORBMS_EXE);
// Registers the PostgreSQL environment with gtest, which takes ownership of it, before any test
// runs; the pointer itself is never used.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new PgEnvironment);

// A `qorbms simulate` process and the device it prints.
struct Module {
    // Accumulates stdout for up to 100 waits of 100 ms until the text starts with "/dev/". If it
    // never does, device keeps other text and the tests' startsWith checks fail.
    Module() {
        process.start(kExe,
                      {QStringLiteral("simulate"), QStringLiteral("--baud"), QStringLiteral("0")});
        for (int i = 0; i < 100 && !device.startsWith(QStringLiteral("/dev/")); ++i) {
            process.waitForReadyRead(100);
            device += QString::fromLocal8Bit(process.readAllStandardOutput());
        }
        device = device.trimmed();
    }
    // Terminate first, kill after 5 s, then wait again so the child is reaped either way.
    ~Module() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished();
    }
    QProcess process;
    QString device;
};

// Returns -1 when the file cannot be opened or the count fails, for instance when the table is
// absent. The refused-URL cases rely on -1 meaning nothing was recorded.
int LocalRows(const QString& dataDir, const QString& table = QStringLiteral("NoModule")) {
    int rows = -1;
    {
        // The inner scope destroys the QSqlDatabase handle before removeDatabase, and the
        // connection name "l" is reused on every call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("l"));
        db.setDatabaseName(dataDir + QStringLiteral("/DataAccess/Data.db"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM ") + table) && q.next())
                rows = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("l"));
    return rows;
}

TEST(SharedDatabaseStations, TwoWatchProcessesFillOneDatabaseAcrossAServerRestart) {
    const QString db = FreshDatabase("stations");
    // Answers per station, so the server must end up with 2 × 30 = 60 rows.
    constexpr int kAnswers = 30;
    Module modules[2];
    QProcess watches[2];
    QString dirs[2];
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PGPASSFILE points the children at the cluster's password file, so the URL carries no
    // password.
    env.insert(QStringLiteral("PGPASSFILE"), PgCluster::shared().pgpassPath());
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(modules[s].device.startsWith(QStringLiteral("/dev/"))) << s;
        dirs[s] = QString::fromStdString(FreshDir("station").string());
        watches[s].setProcessEnvironment(env);
        watches[s].setWorkingDirectory(dirs[s]);
        watches[s].start(
            kExe,
            {QStringLiteral("watch"), QStringLiteral("--record"), QStringLiteral("--database"),
             PgCluster::shared().url(db), QStringLiteral("--port"), modules[s].device,
             QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--every"),
             QStringLiteral("0.1"), QStringLiteral("--count"), QString::number(kAnswers),
             QStringLiteral("--data-dir"), dirs[s]});
    }
    // Some rows reach the server, then it goes away for a while and comes back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Up to 15 s for rows from both stations, so that the restart below falls in the
            // middle of both runs.
            return PgCluster::shared()
                       .query(db, QStringLiteral("SELECT count(DISTINCT station_id) FROM nomodule"))
                       .value(0) == QStringLiteral("2");
        },
        15000));
    // stop and start report errors as text; an empty QString means success. The server stays down
    // for about 1.2 s.
    ASSERT_EQ(PgCluster::shared().stop(), QString());
    QTest::qWait(1200);
    ASSERT_EQ(PgCluster::shared().start(), QString());

    for (int s = 0; s < 2; ++s) {
        // Each run must finish within 60 s, which leaves time for rows kept during the outage to
        // be sent later.
        ASSERT_TRUE(watches[s].waitForFinished(60000)) << s;
        EXPECT_EQ(watches[s].exitCode(), 0) << watches[s].readAllStandardError().toStdString();
        // Every answer printed is a NoModule.csv line, a NoModule row and an outbox row.
        EXPECT_EQ(watches[s].readAllStandardOutput().count('\n'), kAnswers);
        // One more line than answers: the CSV header.
        EXPECT_EQ(ReadBytes(dirs[s] + QStringLiteral("/DataAccess/NoModule.csv")).count('\n'),
                  kAnswers + 1);
        EXPECT_EQ(LocalRows(dirs[s]), kAnswers);
        EXPECT_EQ(LocalRows(dirs[s], QStringLiteral("Outbox")), kAnswers);
    }
    // With 60 answers the expected text is "60|60|2|2". The count of rows equals the count of
    // distinct (station_id, outbox_id) pairs, so no resend after the restart doubled a row. Both
    // stations and both ports are present.
    EXPECT_EQ(PgCluster::shared().query(
                  db, QStringLiteral("SELECT count(*) || '|' || count(DISTINCT (station_id, "
                                     "outbox_id)) || '|' || count(DISTINCT station_id) || '|' || "
                                     "count(DISTINCT port) FROM nomodule")),
              QStringList{QStringLiteral("%1|%1|2|2").arg(2 * kAnswers)});
}

// A complete record transfer keeps its records in Data.db and sends them, history and
// auto-saved records each to their own server table.
TEST(SharedDatabaseStations, HistoryTransfersReachTheirServerTables) {
    const QString db = FreshDatabase("history");
    Module module;
    ASSERT_TRUE(module.device.startsWith(QStringLiteral("/dev/")));
    const QString dir = QString::fromStdString(FreshDir("history").string());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSFILE"), PgCluster::shared().pgpassPath());
    struct Case {
        QStringList extra;
        const char* table;
        int rows;  // what the virtual module holds by default
    };
    // By default the virtual module holds 12 history records and 8 auto-saved ones. "--auto-saved"
    // selects the latter, and each kind goes to its own table.
    const Case cases[] = {{{}, "historyrecord", 12}, {{"--auto-saved"}, "autorecord", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        QProcess history;
        history.setProcessEnvironment(env);
        history.setWorkingDirectory(dir);
        // Both cases share the directory, the output file and the module; only the extra option
        // and the target table differ.
        history.start(
            kExe, QStringList{QStringLiteral("history"), QStringLiteral("-o"),
                              dir + QStringLiteral("/records.csv"), QStringLiteral("--database"),
                              PgCluster::shared().url(db), QStringLiteral("--port"), module.device,
                              QStringLiteral("--baud"), QStringLiteral("9600"),
                              QStringLiteral("--data-dir"), dir} +
                      c.extra);
        ASSERT_TRUE(history.waitForFinished(60000));
        EXPECT_EQ(history.exitCode(), 0) << history.readAllStandardError().toStdString();
        // For 12 records the expected text is "12|1|12|1": the rows run from 1 to the count and
        // come from one port.
        EXPECT_EQ(PgCluster::shared().query(
                      db, QStringLiteral("SELECT count(*) || '|' || min(row) || '|' || max(row) "
                                         "|| '|' || count(DISTINCT port) FROM %1")
                              .arg(QString::fromLatin1(c.table))),
                  QStringList{QStringLiteral("%1|1|%1|1").arg(c.rows)});
    }
}

// A --database URL that cannot be used ends the run before the port is opened; the same URL
// in the settings is told and the rows are recorded locally.
TEST(SharedDatabaseStations, ARefusedUrlIsToldBeforeAnythingRuns) {
    Module module;
    ASSERT_TRUE(module.device.startsWith(QStringLiteral("/dev/")));
    struct Case {
        QStringList args;
        QByteArray setting;
        int exitCode;
        const char* saying;
        int localRows;  // -1: no Data.db
    };
    const Case cases[] = {
        {{"--record", "--database", "postgresql://qor:pw@127.0.0.1/x"}, {}, 2, "~/.pgpass", -1},
        {{"--record", "--database", "http://qor@127.0.0.1/x"}, {}, 2, "postgresql://", -1},
        {{"--database", "postgresql://qor@127.0.0.1/x"}, {}, 2, "goes with --record", -1},
        {{"--record"}, "[Database]\r\nurl=postgresql://qor:pw@127.0.0.1/x\r\n", 0, "~/.pgpass", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const QString dir = QString::fromStdString(FreshDir("refused").string());
        // The settings file is written only for cases that carry a setting.
        if (!c.setting.isEmpty()) {
            QFile ini(dir + QStringLiteral("/ParaSeting.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.setting);
        }
        QProcess watch;
        watch.setWorkingDirectory(dir);
        watch.start(
            kExe, QStringList{QStringLiteral("watch"), QStringLiteral("--count"),
                              QStringLiteral("2"), QStringLiteral("--every"), QStringLiteral("0.1"),
                              QStringLiteral("--port"), module.device, QStringLiteral("--baud"),
                              QStringLiteral("9600"), QStringLiteral("--data-dir"), dir,
                              QStringLiteral("--lang"), QStringLiteral("en")} +
                      c.args);
        ASSERT_TRUE(watch.waitForFinished(20000));
        const QString err = QString::fromLocal8Bit(watch.readAllStandardError());
        EXPECT_EQ(watch.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.saying))) << err.toStdString();
        // Whatever is reported about a URL must never echo its password.
        EXPECT_FALSE(err.contains(QStringLiteral(":pw@"))) << err.toStdString();
        EXPECT_EQ(LocalRows(dir), c.localRows);
    }
}

}  // namespace
}  // namespace qor::test
