// The table writer and the forwarder share Data.db: neither may lose a row because the other
// holds the file, however their opening, table making and batches fall together.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "store/database_url.h"
#include "store/forwarder.h"
#include "store/sql_table_writer.h"
#include "support/pg_environment.h"
#include "support/test_files.h"

namespace qor::store {
namespace {

using test::PgCluster;

// The cluster's environment is added once per binary, by forwarder_test.cpp.

TableDescription Answers() {
    return {QStringLiteral("Answers"),
            {{QStringLiteral("RecordTime"), ColumnKind::LocalTimestamp},
             {QStringLiteral("Round"), ColumnKind::Integer},
             {QStringLiteral("N"), ColumnKind::Integer}},
            {}};
}

QString LocalValue(const QString& dir, const QString& sql) {
    QString value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(DataDbPath(dir));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        value = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return value;
}

// Stops and starts the shared cluster's server until told to end; the server runs when it
// returns.
class Outages {
  public:
    Outages()
        : thread_([this] {
              while (!done_) {
                  QThread::msleep(150);
                  PgCluster::shared().stop();
                  QThread::msleep(150);
                  PgCluster::shared().start();
                  ++outages_;
              }
          }) {}
    ~Outages() { end(); }
    int end() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return outages_;
    }

  private:
    std::atomic<bool> done_{false};
    std::atomic<int> outages_{0};
    std::thread thread_;
};

// Each round is a new data folder: the writer on this thread inserts as fast as it can while
// the forwarder's thread makes Data.db (and switches it to WAL) and its tables beside it, reads
// batches and marks them sent (or fails against a server that is away). Every insert must land,
// once, with its outbox row.
TEST(StoreLocks, EveryRowWrittenBesideTheForwarderIsKeptOnce) {
    const QString db = test::FreshDatabase("locks");
    const ParsedUrl parsed = ParseDatabaseUrl(PgCluster::shared().url(db));
    ASSERT_TRUE(parsed.connection) << parsed.error.toStdString();
    // The two connections meet while the file is being made in a small share of the rounds
    // (a few in a thousand on an idle machine): hence many short rounds.
    constexpr int kRounds = 800;
    constexpr int kRows = 8;
    Outages outages;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString dir = test::FreshQDir("locks");
        SqlTableWriter writer(DataDbConnection(dir), Answers());
        writer.enableOutbox({QStringLiteral("/dev/ttyUSB0"), {}});
        ForwarderOptions o;
        o.local = DataDbConnection(dir);
        o.server = *parsed.connection;
        o.station = LoadStation(dir);
        o.tables = {Answers()};
        o.batchSize = 3;  // many small batches: many marks beside the writer
        o.firstRetryMs = 20;
        o.maxRetryMs = 40;
        Forwarder forwarder(o);
        forwarder.start();
        // The first insert opens Data.db: at a different moment of the forwarder's own
        // opening in each round (0 to 4 ms after its start).
        QThread::usleep(static_cast<unsigned long>(round % 9) * 500);
        QStringList failures;
        for (int n = 0; n < kRows; ++n) {
            const QString error =
                writer.insert({QVariant::fromValue<qint64>(round), QVariant::fromValue<qint64>(n)});
            if (!error.isEmpty()) failures << QStringLiteral("row %1: %2").arg(n).arg(error);
            forwarder.rowsAdded();
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
        const QString all = QStringLiteral("%1|%1").arg(kRows);
        EXPECT_EQ(LocalValue(dir, QStringLiteral("SELECT count(*) || '|' || count(DISTINCT N) "
                                                 "FROM Answers")),
                  all);
        EXPECT_EQ(LocalValue(dir, QStringLiteral("SELECT count(*) || '|' || count(DISTINCT "
                                                 "payload) FROM Outbox")),
                  all);
    }
    EXPECT_GT(outages.end(), 0);
}

}  // namespace
}  // namespace qor::store
