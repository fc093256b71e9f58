#include "store/forwarder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "store/database_url.h"
#include "store/sql_table_writer.h"
#include "support/pg_environment.h"
#include "support/test_files.h"

namespace qor::store {
namespace {

using test::PgCluster;

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new test::PgEnvironment);

TableDescription Samples() {
    return {QStringLiteral("Samples"),
            {{QStringLiteral("Stamp"), ColumnKind::LocalTimestamp},
             {QStringLiteral("A"), ColumnKind::Integer},
             {QStringLiteral("B"), ColumnKind::Integer}},
            {}};
}

// One station: its data folder, a writer with the outbox, and its forwarder.
struct Station {
    explicit Station(const QString& url, const char* port = "/dev/ttyUSB0")
        : dir(test::FreshQDir("station")), writer(DataDbConnection(dir), Samples()), url_(url) {
        writer.enableOutbox({QString::fromLatin1(port), QStringLiteral("SN-1")});
    }

    void startForwarder(int firstRetryMs = 50) {
        const ParsedUrl parsed = ParseDatabaseUrl(url_);
        ASSERT_TRUE(parsed.connection) << parsed.error.toStdString();
        ForwarderOptions o;
        o.local = DataDbConnection(dir);
        o.server = *parsed.connection;
        o.station = LoadStation(dir);
        o.tables = {Samples()};
        o.firstRetryMs = firstRetryMs;
        o.maxRetryMs = 4 * firstRetryMs;
        forwarder = std::make_unique<Forwarder>(o);
        forwarder->start();
    }

    // Rows A = first.., B = 2 * A; each committed and the forwarder told.
    void write(int first, int count) {
        for (int a = first; a < first + count; ++a) {
            ASSERT_EQ(writer.insert(
                          {QVariant::fromValue<qint64>(a), QVariant::fromValue<qint64>(2LL * a)}),
                      QString());
            if (forwarder) forwarder->rowsAdded();
        }
    }

    bool synced() const {
        return forwarder && forwarder->state().error.isEmpty() && forwarder->state().pending == 0;
    }
    bool waitSynced(int ms = 15000) const {
        return QTest::qWaitFor([this] { return synced(); }, ms);
    }
    bool waitError(const QString& part, int ms = 15000) const {
        return QTest::qWaitFor([&] { return forwarder && forwarder->state().error.contains(part); },
                               ms);
    }
    QString stationId() const { return LoadStation(dir).id; }

    QString dir;
    SqlTableWriter writer;
    std::unique_ptr<Forwarder> forwarder;

  private:
    QString url_;
};

QStringList Server(const QString& db, const QString& sql) {
    QString error;
    const QStringList rows = PgCluster::shared().query(db, sql, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

QStringList Local(const QString& dir, const QString& sql) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(DataDbPath(dir));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql));
        while (q.next()) rows << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return rows;
}

TEST(Forwarder, RowsArriveEqualToDataDbWithTheirStation) {
    const QString db = test::FreshDatabase("equal");
    Station station(PgCluster::shared().url(db));
    station.write(1, 3);  // waiting from before the forwarder ran
    station.startForwarder();
    station.write(4, 4);
    ASSERT_TRUE(station.waitSynced()) << station.forwarder->state().error.toStdString();

    EXPECT_EQ(
        Server(db, QStringLiteral("SELECT a || '|' || b FROM samples ORDER BY outbox_id")),
        Local(station.dir, QStringLiteral("SELECT A || '|' || B FROM Samples ORDER BY rowid")));
    EXPECT_EQ(
        Server(db, QStringLiteral("SELECT DISTINCT station_id || '|' || host_name || '|' || "
                                  "port || '|' || serial_number FROM samples")),
        QStringList{station.stationId() + u'|' + station.forwarder->options().station.hostName +
                    QStringLiteral("|/dev/ttyUSB0|SN-1")});
    EXPECT_EQ(Server(db, QStringLiteral("SELECT count(*) FROM samples WHERE received_at >= stamp - "
                                        "interval '1 second'")),
              QStringList{QStringLiteral("7")});
    // The position is kept in Data.db.
    EXPECT_EQ(Local(station.dir, QStringLiteral("SELECT last_id FROM ForwardPosition")),
              QStringList{QStringLiteral("7")});
}

TEST(Forwarder, RecordTimesArriveAsTheSameInstant) {
    const QString db = test::FreshDatabase("times");
    Station station(PgCluster::shared().url(db));
    station.startForwarder();
    station.write(1, 2);
    ASSERT_TRUE(station.waitSynced()) << station.forwarder->state().error.toStdString();
    const QStringList local =
        Local(station.dir, QStringLiteral("SELECT Stamp FROM Samples ORDER BY rowid"));
    QStringList expected;
    for (const QString& text : local)
        expected << QString::number(
            QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch());
    EXPECT_EQ(Server(db, QStringLiteral("SELECT extract(epoch FROM stamp)::bigint FROM samples "
                                        "ORDER BY outbox_id")),
              expected);
}

TEST(Forwarder, AServerRestartLosesNothingAndDuplicatesNothing) {
    const QString db = test::FreshDatabase("restart");
    Station station(PgCluster::shared().url(db));
    station.startForwarder();
    station.write(1, 20);
    ASSERT_TRUE(station.waitSynced()) << station.forwarder->state().error.toStdString();

    ASSERT_EQ(PgCluster::shared().stop(), QString());
    station.write(21, 30);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !station.forwarder->state().error.isEmpty() &&
                   station.forwarder->state().pending == 30;
        },
        15000))
        << station.forwarder->state().pending;
    ASSERT_EQ(PgCluster::shared().start(), QString());
    station.write(51, 5);
    ASSERT_TRUE(station.waitSynced()) << station.forwarder->state().error.toStdString();

    EXPECT_EQ(Server(db, QStringLiteral("SELECT count(*) || '|' || count(DISTINCT a) || '|' || "
                                        "min(a) || '|' || max(a) FROM samples")),
              QStringList{QStringLiteral("55|55|1|55")});
}

TEST(Forwarder, ABatchSentAgainInsertsNothingTwice) {
    const QString db = test::FreshDatabase("replay");
    Station station(PgCluster::shared().url(db));
    station.startForwarder();
    station.write(1, 12);
    ASSERT_TRUE(station.waitSynced());
    station.forwarder.reset();

    // As if the process died after the server's commit and before the position was saved.
    Local(station.dir, QStringLiteral("UPDATE ForwardPosition SET last_id = 4"));
    station.startForwarder();
    station.write(13, 1);
    ASSERT_TRUE(station.waitSynced());
    EXPECT_EQ(Server(db, QStringLiteral("SELECT count(*) FROM samples")),
              QStringList{QStringLiteral("13")});
    EXPECT_EQ(Local(station.dir, QStringLiteral("SELECT last_id FROM ForwardPosition")),
              QStringList{QStringLiteral("13")});
}

TEST(Forwarder, TwoStationsWritingAtOnceKeepTheirRowsApart) {
    const QString db = test::FreshDatabase("two");
    Station first(PgCluster::shared().url(db), "/dev/ttyUSB0");
    Station second(PgCluster::shared().url(db), "/dev/ttyUSB1");
    first.startForwarder();
    second.startForwarder();
    for (int i = 0; i < 40; ++i) {
        first.write(i * 10, 1);
        second.write(i * 10 + 1, 1);
    }
    ASSERT_TRUE(first.waitSynced()) << first.forwarder->state().error.toStdString();
    ASSERT_TRUE(second.waitSynced()) << second.forwarder->state().error.toStdString();
    ASSERT_NE(first.stationId(), second.stationId());

    const QString perStation = QStringLiteral(
        "SELECT count(*) || '|' || sum(a) || '|' || min(outbox_id) || '|' || max(outbox_id) "
        "FROM samples WHERE station_id = '%1' AND port = '%2'");
    EXPECT_EQ(Server(db, perStation.arg(first.stationId(), QStringLiteral("/dev/ttyUSB0"))),
              QStringList{QStringLiteral("40|7800|1|40")});
    EXPECT_EQ(Server(db, perStation.arg(second.stationId(), QStringLiteral("/dev/ttyUSB1"))),
              QStringList{QStringLiteral("40|7840|1|40")});
}

TEST(Forwarder, AServerTableOfAnotherShapeIsReportedAndLeftAlone) {
    const QString db = test::FreshDatabase("shape");
    Server(db, QStringLiteral("CREATE TABLE samples (stamp timestamptz, a integer, b bigint, "
                              "note text)"));
    Station station(PgCluster::shared().url(db));
    station.startForwarder();
    station.write(1, 3);
    ASSERT_TRUE(station.waitError(QStringLiteral("samples")));
    const QString error = station.forwarder->state().error;
    EXPECT_TRUE(error.contains(QStringLiteral("column a is integer, expected bigint")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("column station_id is missing")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("column note (text) is not expected")))
        << error.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.forwarder->state().pending == 3; }, 5000));

    EXPECT_EQ(Server(db, QStringLiteral("SELECT count(*) FROM samples")), QStringList{"0"});
    EXPECT_EQ(
        Server(db, QStringLiteral("SELECT string_agg(column_name || ' ' || data_type, ', ' "
                                  "ORDER BY ordinal_position) FROM information_schema.columns "
                                  "WHERE table_name = 'samples'")),
        QStringList{
            QStringLiteral("stamp timestamp with time zone, a integer, b bigint, note text")});
    EXPECT_EQ(Local(station.dir, QStringLiteral("SELECT count(*) FROM Samples")), QStringList{"3"});
}

// What a station sees when it cannot reach its server: the reason in the state, every row
// kept locally and counted as waiting.
TEST(Forwarder, ServerFaultsAreReportedWhileLocalRowsGoOn) {
    const QString db = test::FreshDatabase("faults");
    const QString wrongPass = QDir(test::FreshQDir("pass")).filePath(QStringLiteral("pgpass"));
    {
        QFile f(wrongPass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:*:*:not-the-password\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const int closedPort = test::FreeLocalPort();
    struct Case {
        const char* what;
        QString url;
        QString passFile;
        QString saying;
    };
    const Case cases[] = {
        {"wrong password", PgCluster::shared().url(db), wrongPass,
         QStringLiteral("password authentication failed")},
        {"no server on the port",
         QStringLiteral("postgresql://qor@127.0.0.1:%1/%2").arg(closedPort).arg(db),
         PgCluster::shared().pgpassPath(), QStringLiteral("127.0.0.1")},
        {"no such host", QStringLiteral("postgresql://qor@no-such-host.invalid/%1").arg(db),
         PgCluster::shared().pgpassPath(), QStringLiteral("no-such-host.invalid")},
        {"no such database", PgCluster::shared().url(QStringLiteral("nowhere")),
         PgCluster::shared().pgpassPath(), QStringLiteral("nowhere")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("PGPASSFILE", c.passFile.toLocal8Bit());
        Station station(c.url);
        station.startForwarder(1000);
        station.write(1, 3);
        EXPECT_TRUE(station.waitError(c.saying)) << station.forwarder->state().error.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return station.forwarder->state().pending == 3; }, 5000))
            << station.forwarder->state().pending;
        station.write(4, 2);  // the local rows go on
        EXPECT_EQ(Local(station.dir, QStringLiteral("SELECT count(*) FROM Samples")),
                  QStringList{"5"});
    }
    qputenv("PGPASSFILE", PgCluster::shared().pgpassPath().toLocal8Bit());
    EXPECT_EQ(
        Server(db, QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'samples'")),
        QStringList{"0"});
}

// No wake-ups while idle: once everything is sent, the forwarder's thread has no timer.
TEST(Forwarder, NoStateChangesWhileIdleAfterSync) {
    const QString db = test::FreshDatabase("idle");
    Station station(PgCluster::shared().url(db));
    station.startForwarder();
    station.write(1, 2);
    ASSERT_TRUE(station.waitSynced());
    QSignalSpy changes(station.forwarder.get(), &Forwarder::stateChanged);
    QTest::qWait(300);
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace qor::store
