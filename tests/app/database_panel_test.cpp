// The window's fourth status-bar panel and the rows it forwards to a shared database.
#include <QStatusBar>

#include "protocol/codes.h"
#include "serial_numbers/serial_field.h"
#include "store/forwarder.h"
#include "store/sql_table_writer.h"
#include "support/frames.h"
#include "support/pg_environment.h"
#include "support/record_frames.h"
#include "support/records.h"
#include "telemetry/telemetry_service.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new PgEnvironment);

class DatabasePanel : public WindowFixture {
  protected:
    void receiveTelemetry(int soc) {
        telemetry::ModuleTelemetry t = EdgeTelemetry();
        t.SOC = static_cast<std::uint16_t>(soc);
        const Bytes frame = TelemetryFrame(0, t);
        window->Comm1ReceiveData(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                            static_cast<qsizetype>(frame.size())));
        // The row is written on the records' writer thread.
        auto* service = static_cast<widgets::Host&>(*window).find<telemetry::TelemetryService>();
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(service->flushRecords());
    }
    QString panel() const { return window->databasePanel()->text(); }
    bool waitPanel(const QString& text) const {
        return QTest::qWaitFor([&] { return panel() == text; }, 15000);
    }
    int localRows() const {
        return TableRowCount(store::DataDbPath(dataDir), QStringLiteral("NoModule"));
    }
};

TEST_F(DatabasePanel, AbsentWithoutAServerAndTheThreePanelsStay) {
    start();
    EXPECT_EQ(window->databasePanel(), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel3")), nullptr);
    EXPECT_EQ(window->forwarder(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(i)), nullptr);
}

TEST_F(DatabasePanel, ShowsSyncedThenWaitingRowsAndTheServersErrorAcrossARestart) {
    const QString db = FreshDatabase("window");
    app::MainFormOptions options;
    options.databaseUrl = PgCluster::shared().url(db);
    start(options);
    ASSERT_TRUE(window->databasePanel()->isVisibleTo(window.get()));
    ASSERT_NE(window->forwarder(), nullptr);
    receiveTelemetry(50);
    ASSERT_TRUE(waitPanel(QStringLiteral("数据库：已同步"))) << panel().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return PgCluster::shared().query(db, QStringLiteral("SELECT soc FROM nomodule")) ==
                   QStringList{QStringLiteral("50")};
        },
        5000));

    ASSERT_EQ(PgCluster::shared().stop(), QString());
    receiveTelemetry(51);
    receiveTelemetry(52);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel().contains(QStringLiteral("127.0.0.1")); }, 15000))
        << panel().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->databasePanel()->toolTip() == QStringLiteral("数据库：2 条待上传"); },
        5000))
        << window->databasePanel()->toolTip().toStdString();
    EXPECT_EQ(localRows(), 3);  // recording goes on

    ASSERT_EQ(PgCluster::shared().start(), QString());
    receiveTelemetry(53);
    ASSERT_TRUE(waitPanel(QStringLiteral("数据库：已同步"))) << panel().toStdString();
    EXPECT_EQ(PgCluster::shared().query(db, QStringLiteral("SELECT string_agg(soc::text, ',' "
                                                           "ORDER BY outbox_id) FROM nomodule")),
              QStringList{QStringLiteral("50,51,52,53")});
}

// A complete history transfer in the window: its records in Data.db and on the server.
TEST_F(DatabasePanel, AHistoryTransferIsKeptAndForwarded) {
    const QString db = FreshDatabase("window_history");
    app::MainFormOptions options;
    options.databaseUrl = PgCluster::shared().url(db);
    start(options);
    // Record answers pass the validator only after the login.
    window->session().state.LoggedIn = true;
    const auto receive = [this](const Bytes& frame) {
        window->session().ReceiveData(frame.data(), frame.size());
    };
    // Seven records in two frames: five, then two that complete the transfer.
    std::vector<records::HistoryRecord> first, second;
    for (int k = 1; k <= 5; ++k) first.push_back(NumberedHistory(k));
    for (int k = 6; k <= 7; ++k) second.push_back(NumberedHistory(k));
    receive(HistoryAnswer({7, 5, 5}, first));
    EXPECT_EQ(TableRowCount(store::DataDbPath(dataDir), QStringLiteral("HistoryRecord")), -1);
    receive(HistoryAnswer({7, 7, 2}, second));
    EXPECT_EQ(TableRowCount(store::DataDbPath(dataDir), QStringLiteral("HistoryRecord")), 7)
        << statusText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return PgCluster::shared().query(
                       db, QStringLiteral("SELECT string_agg(current::text, ',' ORDER BY row) "
                                          "FROM historyrecord")) ==
                   QStringList{QStringLiteral("-1000,-2000,-3000,-4000,-5000,-6000,-7000")};
        },
        15000))
        << panel().toStdString();
}

// Rows carry the serial number the module last answered with; before one is read they carry
// none (NULL on the server).
TEST_F(DatabasePanel, RowsCarryTheModulesSerialNumberOnceItWasRead) {
    const QString db = FreshDatabase("window_serial");
    app::MainFormOptions options;
    options.databaseUrl = PgCluster::shared().url(db);
    start(options);
    window->session().state.LoggedIn = true;
    receiveTelemetry(60);
    Bytes serialAnswer{0};  // status 0, then the 20-byte field
    const serial_numbers::SerialField field = serial_numbers::EncodeSerialField("QOR-7781");
    serialAnswer.insert(serialAnswer.end(), field.begin(), field.end());
    const Bytes frame =
        ResponseFrame(0, protocol::code::Response(protocol::code::kReadSerial), serialAnswer);
    window->session().ReceiveData(frame.data(), frame.size());
    receiveTelemetry(61);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return PgCluster::shared().query(
                       db, QStringLiteral(
                               "SELECT string_agg(soc || ':' || coalesce(serial_number, '?'), ',' "
                               "ORDER BY outbox_id) FROM nomodule")) ==
                   QStringList{QStringLiteral("60:?,61:QOR-7781")};
        },
        15000))
        << panel().toStdString();
}

TEST_F(DatabasePanel, ARefusedUrlIsShownAndRecordingGoesOn) {
    struct Case {
        const char* url;
        const char* saying;
    };
    const Case cases[] = {
        {"postgresql://qor:secret@127.0.0.1/x", "~/.pgpass"},
        {"mysql://qor@127.0.0.1/x", "postgresql://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        app::MainFormOptions options;
        options.databaseUrl = QString::fromUtf8(c.url);
        start(options);
        EXPECT_TRUE(window->databasePanel()->isVisibleTo(window.get()));
        EXPECT_TRUE(panel().contains(QString::fromUtf8(c.saying))) << panel().toStdString();
        EXPECT_FALSE(panel().contains(QStringLiteral("secret")));
        EXPECT_EQ(window->forwarder(), nullptr);
        const int before = std::max(localRows(), 0);
        receiveTelemetry(40);
        EXPECT_EQ(localRows(), before + 1);
        window.reset();
    }
}

}  // namespace
}  // namespace qor::test
