// The controller against a real protocol session fed with built frames.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "protocol/frame.h"
#include "protocol/session.h"
#include "store/sql_table_writer.h"
#include "support/records.h"
#include "support/test_dirs.h"
#include "telemetry/auto_query_model.h"
#include "telemetry/auto_query_page.h"
#include "telemetry/telemetry_controller.h"
#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"
#include "widgets/gauge.h"
#include "widgets/lamp_widget.h"

namespace qor::telemetry {
namespace {

using test::Bytes;
using test::MessageFrame;
using test::TelemetryFrame;

// Values chosen to test display edge cases. T[0] is 0xFFF6 stored as a signed 16-bit value, which
// the page shows as -10. Bit 31 of Alarm and the largest DiscTimes must show as unsigned numbers.
// Each cell voltage is 3250 plus its index, so a shown voltage tells which cell lands in which
// cell of the table.
ModuleTelemetry Record() {
    ModuleTelemetry t;
    t.PACK = 52100;
    t.BATT = 52050;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3250 + i);
    t.I = -1500;
    t.T[0] = static_cast<std::int16_t>(0xFFF6);
    t.T[7] = 31;
    t.Others = 0x4;
    t.Alarm = 0x80000000u;
    t.Balance = 0x1;
    t.BattState = 2;
    t.SOC = 76;
    t.SOCHealth = 97;
    t.DiscTimes = 4294967295u;
    t.TotalDiscSOC = 1234;
    return t;
}

// The count includes the header line, so one stored record gives 2.
int CsvLines(const QString& dataDir) {
    return test::CsvLineCount(TelemetryCsvPath(dataDir));
}

int DatabaseRows(const QString& dataDir) {
    return test::TableRowCount(store::DataDbPath(dataDir), QStringLiteral("NoModule"));
}

// The result-log stamp: a date and time with colons inside full-width brackets, at the start of
// the line.
const QRegularExpression kStamp(QStringLiteral("^【\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d】"));

class TelemetryControllerTest : public testing::Test {
  protected:
    // Each test gets an empty data directory, so file existence and line counts start from
    // nothing.
    void SetUp() override {
        dataDir = QString::fromStdString(test::FreshDir("telemetry").string());
        page = new TelemetryPage(&window);
        autoPage = new AutoQueryPage(&window);
        // These controls are parented to the window under these object names. That is how the
        // controller, given only the window, can reach them.
        readKb = new QPushButton(&window);
        readKb->setObjectName("B_ReadKB");
        checkDisTime = new QPushButton(&window);
        checkDisTime->setObjectName("B_Checkdistime");
        tbLog = new QAction(&window);
        tbLog->setObjectName("TB_LOG");
        // Every frame the session sends is recorded, so tests can check what went out.
        session.setWriter(
            [this](std::span<const std::uint8_t> b) { written.emplace_back(b.begin(), b.end()); });
        // Session and service statuses share one list, in arrival order.
        session.setStatusSink([this](bool ok, std::string_view text) {
            statuses.emplace_back(ok, QString::fromUtf8(text.data(), qsizetype(text.size())));
        });
        TelemetryService::Sinks sinks;
        sinks.showStatus = [this](bool ok, const QString& text) {
            statuses.emplace_back(ok, text);
        };
        sinks.addResultLine = [this](const common::LogLine& line, const QColor& c) {
            lines.emplace_back(line.file, c);
        };
        service = std::make_unique<TelemetryService>(session, dataDir, std::move(sinks));
        // The controller is built on the service and both pages, so it must be released before the
        // service.
        controller = std::make_unique<TelemetryController>(*service, *page, *autoPage, &window);
        // The port counts as open from the start, so queries can be written.
        session.portOpened();
    }

    // The answer, then its record written on the writer thread and the outcome reported.
    void receive(const Bytes& frame) {
        session.ReceiveData(frame.data(), frame.size());
        // Waits until the writer thread has stored the record and its outcome has been reported.
        // Checks on the files or on the sinks come only after this.
        ASSERT_TRUE(service->flushRecords());
    }
    void startAutoQuery() {
        // Without the login flag, ticking the box is refused.
        session.state.LoggedIn = true;
        page->autoQueryBox()->click();
    }

    // Declared first so it is destroyed last, after everything that lives inside it.
    QWidget window;
    TelemetryPage* page = nullptr;
    AutoQueryPage* autoPage = nullptr;
    QPushButton* readKb = nullptr;
    QPushButton* checkDisTime = nullptr;
    QAction* tbLog = nullptr;
    // Declared before the service and controller, so it outlives both of them.
    protocol::ProtocolSession session;
    QString dataDir;
    std::vector<Bytes> written;
    std::vector<std::pair<bool, QString>> statuses;
    std::vector<std::pair<QString, QColor>> lines;
    std::unique_ptr<TelemetryService> service;
    std::unique_ptr<TelemetryController> controller;
};

TEST_F(TelemetryControllerTest, answerFromAddressZeroFillsThePageAndStoresIt) {
    receive(TelemetryFrame(0, Record()));
    EXPECT_EQ(page->cellText(1, 0), QStringLiteral("52100"));
    // Columns 2 onward hold the cell voltages from index 0, so column 17 is V[15] = 3250 + 15 =
    // 3265.
    EXPECT_EQ(page->cellText(1, 17), QStringLiteral("3265"));
    EXPECT_EQ(page->cellText(1, 18), QStringLiteral("-1500"));
    EXPECT_EQ(page->cellText(4, 0), QStringLiteral("-10"));
    EXPECT_EQ(page->cellText(4, 7), QStringLiteral("31"));
    EXPECT_EQ(page->cellText(4, 9), QStringLiteral("2147483648"));
    EXPECT_EQ(page->cellText(4, 13), QStringLiteral("2"));
    EXPECT_EQ(page->cellText(4, 16), QStringLiteral("4294967295"));
    // The page's own time stamp uses dashes in the time part, unlike the result-log stamp.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d$"))
                    .match(page->cellText(4, 18))
                    .hasMatch())
        << page->cellText(4, 18).toStdString();
    // Alarm bit 31 lights no alarm lamp but colours the battery as alarmed.
    EXPECT_EQ(page->lamp("S_Alarm1")->colour(), QColor(0, 255, 128));
    EXPECT_EQ(page->runStateGauge()->backColour(), QColor(255, 208, 255));
    EXPECT_EQ(page->lamp("S_DisStatus")->colour(), QColor(170, 255, 255));
    EXPECT_EQ(page->lamp("S_Adjusted_V")->colour(), QColor(0, 255, 128));
    EXPECT_EQ(page->runStateGauge()->progress(), 76);
    // The detail grid shows V[7] = 3257.
    EXPECT_EQ(page->detailGrid()->item(0, 1)->text(), QStringLiteral("3257"));

    EXPECT_EQ(service->lastRecord(), Record());
    // The first record creates the file together with its header.
    EXPECT_EQ(CsvLines(dataDir), 2) << "header and the creating record";
    EXPECT_EQ(DatabaseRows(dataDir), 1);
    EXPECT_EQ(autoPage->model()->sampleCounter(), 0u) << "no column without the automatic query";
    EXPECT_TRUE(lines.empty());
    for (const auto& [ok, text] : statuses) EXPECT_TRUE(ok) << text.toStdString();
}

TEST_F(TelemetryControllerTest, answerFromAnotherAddressChangesNothing) {
    // Address 5 is not the module the page follows. Nothing is shown or stored, and neither file
    // is created.
    receive(TelemetryFrame(5, Record()));
    EXPECT_EQ(page->cellText(1, 0), QString());
    EXPECT_EQ(page->cellText(4, 18), QString());
    EXPECT_EQ(page->lamp("S_DisStatus")->colour(), QColor(192, 192, 192));
    EXPECT_EQ(service->lastRecord(), ModuleTelemetry{});
    EXPECT_FALSE(QFile::exists(TelemetryCsvPath(dataDir)));
    EXPECT_FALSE(QFile::exists(store::DataDbPath(dataDir)));
}

TEST_F(TelemetryControllerTest, singleQuerySendsTheTelemetryRequest) {
    session.state.LoggedIn = true;
    page->queryButton()->click();
    ASSERT_EQ(written.size(), 1u);
    // One click gives exactly one request frame, byte for byte.
    EXPECT_EQ(written[0], (Bytes{0x00, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07}));
}

TEST_F(TelemetryControllerTest, automaticQueryBeforeLoginIsRefused) {
    // The login flag is left unset here.
    page->autoQueryBox()->click();
    EXPECT_FALSE(page->autoQueryBox()->isChecked());
    EXPECT_FALSE(controller->autoQueryRunning());
    EXPECT_FALSE(page->queryTimer()->isActive());
    ASSERT_FALSE(statuses.empty());
    // The refusal is reported as a failure status with this text.
    EXPECT_EQ(statuses.back(),
              std::make_pair(false, QStringLiteral("尚未注册，请先注册后通讯...")));
    EXPECT_TRUE(readKb->isEnabled());
    EXPECT_TRUE(page->queryButton()->isEnabled());
    EXPECT_TRUE(written.empty());
}

TEST_F(TelemetryControllerTest, automaticQueryLocksControlsUntilUnticked) {
    startAutoQuery();
    EXPECT_TRUE(controller->autoQueryRunning());
    EXPECT_TRUE(page->queryTimer()->isActive());
    // The first wait is 500 ms, so nothing has been sent yet.
    EXPECT_EQ(page->queryTimer()->interval(), 500) << "the first query waits the start interval";
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(page->queryButton()->isEnabled());
    EXPECT_FALSE(page->intervalBox()->isEnabled());
    EXPECT_FALSE(readKb->isEnabled());
    EXPECT_FALSE(tbLog->isEnabled());
    EXPECT_TRUE(checkDisTime->isEnabled());

    // Disabled here on purpose: unticking must enable it again, not restore its earlier state.
    checkDisTime->setEnabled(false);
    page->autoQueryBox()->click();
    EXPECT_FALSE(controller->autoQueryRunning());
    EXPECT_FALSE(page->queryTimer()->isActive());
    for (QObject* o : std::initializer_list<QObject*>{page->queryButton(), page->intervalBox(),
                                                      readKb, checkDisTime})
        EXPECT_TRUE(static_cast<QWidget*>(o)->isEnabled()) << o->objectName().toStdString();
    EXPECT_TRUE(tbLog->isEnabled());
}

TEST_F(TelemetryControllerTest, portLostStopIsTheSameAsUnticking) {
    startAutoQuery();
    controller->stopAutoQuery();
    EXPECT_FALSE(page->autoQueryBox()->isChecked());
    EXPECT_FALSE(controller->autoQueryRunning());
    EXPECT_FALSE(page->queryTimer()->isActive());
    EXPECT_TRUE(readKb->isEnabled());
    receive(TelemetryFrame(0, Record()));
    EXPECT_EQ(autoPage->model()->sampleCounter(), 0u);
}

TEST_F(TelemetryControllerTest, portLostStopWithoutARunLeavesTheControlsAlone) {
    // Stopping with no run in progress must not enable anything.
    readKb->setEnabled(false);  // as a view that hides service controls leaves it
    checkDisTime->setEnabled(false);
    controller->stopAutoQuery();
    EXPECT_FALSE(readKb->isEnabled());
    EXPECT_FALSE(checkDisTime->isEnabled());
    EXPECT_FALSE(page->autoQueryBox()->isChecked());
}

TEST_F(TelemetryControllerTest, firstTickSendsAQueryAndTakesTheBoxInterval) {
    startAutoQuery();
    // Waits on the real timer for up to 3 s. After the first tick, the interval becomes the box's
    // current value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !written.empty(); }, 3000));
    // Byte 4 is the same byte as in the single query's frame, so the tick sent that request.
    EXPECT_EQ(written[0][4], 0x03);
    EXPECT_EQ(page->queryTimer()->interval(), 1000);
    EXPECT_TRUE(page->queryTimer()->isActive());
}

TEST_F(TelemetryControllerTest, tickIntervalFollowsTheBoxText) {
    // Box text is in seconds. Text that is not a whole number, or empty text, falls back to 10000
    // ms. Example: "3" gives 3000 and "1.5" gives 10000.
    const struct {
        const char* text;
        int interval;
    } cases[] = {{"3", 3000}, {"1.5", 10000}, {"", 10000}};
    startAutoQuery();
    for (const auto& c : cases) {
        page->intervalBox()->setEditText(QString::fromLatin1(c.text));
        controller->Timer1Timer();
        EXPECT_EQ(page->queryTimer()->interval(), c.interval) << '"' << c.text << '"';
        EXPECT_TRUE(page->queryTimer()->isActive());
    }
    // Each direct call to the tick sends one query, so three calls give three frames.
    EXPECT_EQ(written.size(), 3u);
}

// With "0" seconds, the tick still sends its query but leaves the timer stopped, while the run
// stays on.
TEST_F(TelemetryControllerTest, zeroIntervalStopsTheTimerAndARestartNeverFires) {
    page->intervalBox()->setEditText(QStringLiteral("0"));
    startAutoQuery();
    controller->Timer1Timer();
    EXPECT_EQ(written.size(), 1u) << "the tick itself still queries";
    EXPECT_FALSE(page->queryTimer()->isActive());
    EXPECT_TRUE(page->autoQueryBox()->isChecked());
    EXPECT_TRUE(controller->autoQueryRunning());

    page->autoQueryBox()->click();
    page->intervalBox()->setEditText(QStringLiteral("1"));
    page->autoQueryBox()->click();
    EXPECT_TRUE(controller->autoQueryRunning());
    // After a stop and a restart with "1", the timer still does not run.
    EXPECT_FALSE(page->queryTimer()->isActive());
}

TEST_F(TelemetryControllerTest, automaticQueryAddsOneColumnPerAnswerAndKeepsCounting) {
    startAutoQuery();
    ModuleTelemetry t = Record();
    receive(TelemetryFrame(0, t));
    t.SOCHealth = 88;
    receive(TelemetryFrame(0, t));
    // Stopping halts the columns, but every answer is still stored.
    page->autoQueryBox()->click();  // stop
    receive(TelemetryFrame(0, t));  // not counted
    page->autoQueryBox()->click();  // start again
    t.PACK = 49999;
    receive(TelemetryFrame(0, t));
    AutoQueryModel* m = autoPage->model();
    // The counter is not reset by a restart, so three counted answers give 3. The row index is the
    // sample, and column 0 holds its running number.
    ASSERT_EQ(m->sampleCounter(), 3u);
    EXPECT_EQ(m->cellText(0, 28), QStringLiteral("97"));
    EXPECT_EQ(m->cellText(1, 28), QStringLiteral("88"));
    EXPECT_EQ(m->cellText(2, 0), QStringLiteral("3"));
    EXPECT_EQ(m->cellText(2, 1), QStringLiteral("49999"));
    EXPECT_EQ(m->cellText(2, 19), QStringLiteral("-1500"));
    // The header plus all four answers, including the one outside a run.
    EXPECT_EQ(CsvLines(dataDir), 5);
    EXPECT_EQ(DatabaseRows(dataDir), 4);
}

TEST_F(TelemetryControllerTest, databaseFailureIsReportedAndStopsNothingElse) {
    // A folder at the database path makes opening the database fail.
    ASSERT_TRUE(QDir().mkpath(store::DataDbPath(dataDir)));  // a folder, not a file
    int voltageSamples = 0;
    service->setVoltageSamplingHook([&](const ModuleTelemetry&) { ++voltageSamples; });
    session.state.VoltageSampleRequested = true;
    startAutoQuery();
    statuses.clear();
    receive(TelemetryFrame(0, Record()));

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second, QColor(255, 106, 106));
    EXPECT_TRUE(kStamp.match(lines[0].first).hasMatch()) << lines[0].first.toStdString();
    const auto failure =
        std::find_if(statuses.begin(), statuses.end(), [](const auto& s) { return !s.first; });
    ASSERT_NE(failure, statuses.end());
    EXPECT_FALSE(failure->second.isEmpty());
    // The log line is the stamp followed by the same text the failing status carries.
    EXPECT_TRUE(lines[0].first.endsWith(failure->second)) << "the database's own text";
    // CSV storage, the sample column and the voltage hook all go on despite the database failure.
    EXPECT_EQ(CsvLines(dataDir), 2);
    EXPECT_EQ(autoPage->model()->sampleCounter(), 1u);
    EXPECT_EQ(voltageSamples, 1);
}

TEST_F(TelemetryControllerTest, csvFailureIsReportedAndTheRowIsStillStored) {
    // A folder at the CSV path makes opening the file fail.
    ASSERT_TRUE(QDir().mkpath(TelemetryCsvPath(dataDir)));  // a folder, not a file
    receive(TelemetryFrame(0, Record()));
    ASSERT_FALSE(statuses.empty());
    // The text and the system's reason.
    EXPECT_EQ(statuses.back(),
              std::make_pair(false, QStringLiteral("打开数据记录文件出错！ Is a directory")));
    EXPECT_EQ(DatabaseRows(dataDir), 1);
    // The page is still filled from the answer.
    EXPECT_EQ(page->cellText(1, 18), QStringLiteral("-1500"));
}

// Each store tells its failure once per episode, in both places, and its recovery once in
// the success colour; the other store's state does not hide it.
TEST_F(TelemetryControllerTest, eachStoreTellsItsFailureAndRecoveryOncePerEpisode) {
    const QString csvPath = TelemetryCsvPath(dataDir);
    const QString dbPath = store::DataDbPath(dataDir);
    const QColor green(0, 128, 0);
    const QColor red(255, 106, 106);
    struct Step {
        bool csvBroken;
        bool dbBroken;
        std::vector<std::pair<QString, QColor>> told;  // result-log texts of this step
    };
    const QString csvFailed = QStringLiteral("打开数据记录文件出错！ Is a directory");
    // An open database stays writable whatever happens to its file, so the database is
    // broken from the first record on.
    const std::vector<Step> steps = {
        {true, true, {{csvFailed, red}, {QString(), red}}},  // both fail: both told
        {true, true, {}},                                    // the same episode: quiet
        {false, true, {{TelemetryService::kCsvRecoveredText, green}}},
        {false, false, {{TelemetryService::kDatabaseRecoveredText, green}}},
        {false, false, {}},
        {true, false, {{csvFailed, red}}},  // a new episode is told again
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        // A folder where the file belongs breaks a store; removing it mends the store.
        if (step.csvBroken) {
            // A leftover file must go before a folder of the same name can be made.
            QFile::remove(csvPath);
            ASSERT_TRUE(QDir().mkpath(csvPath));
        } else {
            // Removing the folder lets the next record create the file again.
            QDir(csvPath).removeRecursively();
        }
        if (step.dbBroken) {
            ASSERT_TRUE(QDir().mkpath(dbPath));
        } else {
            QDir(dbPath).removeRecursively();
        }
        lines.clear();
        statuses.clear();
        receive(TelemetryFrame(0, Record()));
        ASSERT_EQ(lines.size(), step.told.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_TRUE(kStamp.match(lines[k].first).hasMatch()) << lines[k].first.toStdString();
            // An empty expected text means the database's own message, which is not pinned; only
            // the stamp and colour are checked.
            if (!step.told[k].first.isEmpty()) {
                EXPECT_TRUE(lines[k].first.endsWith(step.told[k].first))
                    << lines[k].first.toStdString();
            }
            EXPECT_EQ(lines[k].second, step.told[k].second);
        }
        // Each told line is matched by exactly one status.
        EXPECT_EQ(statuses.size(), step.told.size()) << "the status line tells the same";
    }
}

TEST_F(TelemetryControllerTest, samplingHooksRunOnlyWhileTheirFlagIsSet) {
    std::vector<char> calls;
    ModuleTelemetry seen;
    service->setVoltageSamplingHook([&](const ModuleTelemetry& t) {
        calls.push_back('V');
        seen = t;
    });
    service->setCurrentSamplingHook([&](const ModuleTelemetry&) { calls.push_back('C'); });
    // No flag is set yet, so neither hook runs.
    receive(TelemetryFrame(0, Record()));
    session.state.CurrentSampleRequested = true;
    receive(TelemetryFrame(0, Record()));
    session.state.VoltageSampleRequested = true;
    receive(TelemetryFrame(0, Record()));
    // With both flags set, the voltage hook runs before the current hook.
    EXPECT_EQ(calls, (std::vector<char>{'C', 'V', 'C'}));
    EXPECT_EQ(seen, Record());
}

TEST_F(TelemetryControllerTest, moduleMessageBecomesOneBracketedLine) {
    QByteArray text = QStringEncoder("GBK").encode(QStringLiteral("电池模块<b>自检</b>完成"));
    // The text is read as GBK up to the first NUL; the markup arrives as plain text.
    receive(MessageFrame(0, text + QByteArray("\0tail", 5)));
    // An empty message still gives a line holding only the stamp.
    receive(MessageFrame(0, QByteArray()));
    // Address 5 is ignored, so two lines in all.
    receive(MessageFrame(5, text));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(kStamp.match(lines[0].first).hasMatch()) << lines[0].first.toStdString();
    EXPECT_TRUE(lines[0].first.endsWith(QStringLiteral("】电池模块<b>自检</b>完成")))
        << lines[0].first.toStdString();
    // Module messages use the success colour.
    EXPECT_EQ(lines[0].second, QColor(0, 128, 0));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^【[^】]*】$")).match(lines[1].first).hasMatch())
        << lines[1].first.toStdString();
    for (const auto& [ok, s] : statuses) EXPECT_TRUE(ok) << s.toStdString();
}

TEST_F(TelemetryControllerTest, longModuleMessageIsCutAt1999Bytes) {
    receive(MessageFrame(0, QByteArray(2100, 'x')));
    ASSERT_EQ(lines.size(), 1u);
    const QString line = lines[0].first;
    // Counts the characters after the stamp's closing bracket: 2100 bytes are cut to 1999.
    EXPECT_EQ(line.size() - line.indexOf(QStringLiteral("】")) - 1, 1999);
}

// A command-line run closes its records and then goes on talking (it waits for the server,
// logs out): an answer that comes after the service is gone reaches nothing of it.
TEST_F(TelemetryControllerTest, answersAfterTheServiceIsGoneReachNoHandler) {
    receive(TelemetryFrame(0, Record()));
    ASSERT_EQ(CsvLines(dataDir), 2);
    // The controller goes first, since it holds the service.
    controller.reset();
    service.reset();
    const std::size_t linesBefore = lines.size();
    const std::size_t statusesBefore = statuses.size();
    // Fed straight to the session, because receive() needs the service to flush.
    for (const Bytes& frame : {TelemetryFrame(0, Record()), MessageFrame(0, QByteArray("late", 4))})
        session.ReceiveData(frame.data(), frame.size());
    EXPECT_EQ(lines.size(), linesBefore);
    EXPECT_EQ(statuses.size(), statusesBefore);
    // No further record reaches the CSV or the database.
    EXPECT_EQ(CsvLines(dataDir), 2);
    EXPECT_EQ(DatabaseRows(dataDir), 1);
}

}  // namespace
}  // namespace qor::telemetry
