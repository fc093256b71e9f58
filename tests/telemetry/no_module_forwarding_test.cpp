// NoModule rows reach the shared database with every value exact, and the local table keeps
// its 38 columns while an outbox row is written beside each record.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "record_store_fixture.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "support/pg_environment.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::telemetry {
namespace {

// Registers test::PgEnvironment for the whole binary at static initialization. The pointer is kept
// only so the call runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new test::PgEnvironment);

// The database handle lives in the inner scope so it is gone before removeDatabase drops
// connection "c", which Qt needs to remove it without a handle still in use.
QStringList LocalColumns(const QString& dbPath, const QString& table) {
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("c"));
        db.setDatabaseName(dbPath);
        EXPECT_TRUE(db.open());
        const QSqlRecord record = db.record(table);
        for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("c"));
    return names;
}

TEST(NoModuleForwarding, EveryValueArrivesExactlyAndTheLocalTableKeepsItsColumns) {
    const QString db = test::FreshDatabase("nomodule");
    const QString dir = testing::FreshDataDir();
    TelemetryRecorder recorder(store::DataDbConnection(dir), TelemetryCsvPath(dir));
    // With the outbox on, each recorded row also gets an outbox row, and the port and serial tags
    // travel with it to the server.
    recorder.table().enableOutbox({QStringLiteral("/dev/ttyS3"), QStringLiteral("QOR-0042")});

    // EdgeRecord carries the extreme values, and the default record carries zeros, so both ends
    // are checked.
    ModuleTelemetry low;  // all zeros
    const ModuleTelemetry records[] = {testing::EdgeRecord(), low};
    for (const ModuleTelemetry& t : records) {
        const TelemetryRecorder::Outcome outcome = recorder.record(RecordTimeNow(), t);
        ASSERT_TRUE(outcome.dbError.isEmpty()) << outcome.dbError.toStdString();
    }

    store::ForwarderOptions o;
    o.local = store::DataDbConnection(dir);
    o.server = *store::ParseDatabaseUrl(test::PgCluster::shared().url(db)).connection;
    o.dataDir = dir;
    o.tables = {NoModuleTable()};
    store::Forwarder forwarder(o);
    forwarder.start();
    // flush waits up to 15000 ms for the outbox to drain. On failure the forwarder's error text is
    // shown.
    ASSERT_TRUE(forwarder.flush(15000)) << forwarder.state().error.toStdString();

    EXPECT_EQ(LocalColumns(store::DataDbPath(dir), QStringLiteral("NoModule")).size(), 38);
    for (std::size_t r = 0; r < std::size(records); ++r) {
        const QVariantList expected = NoModuleRow(records[r]);
        QStringList columns;
        for (const QString& name : NoModuleTable().insertColumns()) columns << name;
        // The server row with outbox_id r + 1 is joined with commas in insertColumns order, then
        // the two tags. It is compared with the local row's integers printed the same way, and
        // outbox ids start at 1 in record order.
        const QStringList got = test::PgCluster::shared().query(
            db, QStringLiteral("SELECT concat_ws(',', %1, port, serial_number) FROM nomodule "
                               "WHERE outbox_id = %2")
                    .arg(columns.join(u','))
                    .arg(r + 1));
        QStringList want;
        for (const QVariant& v : expected) want << QString::number(v.toLongLong());
        want << QStringLiteral("/dev/ttyS3") << QStringLiteral("QOR-0042");
        EXPECT_EQ(got, QStringList{want.join(u',')}) << "record " << r;
    }
    // The server's columns: the 38 of NoModule, then the station's tags and the server time.
    EXPECT_EQ(test::PgCluster::shared().query(
                  db, QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                                     "table_name = 'nomodule' AND data_type = 'bigint'")),
              QStringList{QStringLiteral("38")});  // 37 values and outbox_id
}

}  // namespace
}  // namespace qor::telemetry
