// The calibration feature on a test host with the telemetry service it samples through, fed
// frames directly: the K/B answer in both forms, sampling through the telemetry answer, the
// voltage K and current fits through the grids, the write request, .kb files, the pre-fill
// from BMSAdjust.ini, the pop-up menus and the temperature K key filter.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "bms/calibration_feature.h"
#include "bms/calibration_files.h"
#include "bms/calibration_page.h"
#include "bms/kb_block.h"
#include "common/data_paths.h"
#include "support/frames.h"
#include "support/records.h"
#include "support/test_files.h"
#include "support/test_host.h"
#include "telemetry/telemetry_service.h"

namespace qor::test {
namespace {

// Columns of both current grids: column 0 holds the row captions, column 1 the charge values and
// column 2 the discharge values.
constexpr int kCharge = 1;
constexpr int kDischarge = 2;

// A block whose voltage K differ cell by cell, so a misplaced value shows. 40000 lies beyond the
// signed 16-bit range, and B and SB include negatives.
bms::KbBlock SampleBlock() {
    bms::KbBlock b;
    for (std::size_t i = 0; i < b.voltageK.size(); ++i)
        b.voltageK[i] = static_cast<std::uint16_t>(10000 + i);
    b.voltageK[16] = 40000;  // shown unsigned
    b.charge = {10100, -12, 10200, 7};
    b.discharge = {9900, 25, 9800, -3};
    b.temperatureK.fill(10000);
    b.temperatureK[0] = 10050;
    return b;
}

// The K/B read answer the page expects: a status byte 0, then the block encoded in the given form,
// framed by ResponseFrame with 0 and 0x87.
Bytes KbAnswer(const bms::KbBlock& block, bms::KbForm form) {
    Bytes payload{0x00};  // status
    const std::vector<std::uint8_t> bytes = bms::EncodeKbBlock(block, form);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return ResponseFrame(0, 0x87, payload);
}

// The telemetry service the calibration page samples through, reporting to the host.
telemetry::TelemetryService::Sinks HostSinks(TestHost& host) {
    // The third sink is left empty.
    return {[&host](bool success, const QString& text) { host.ShowStatus(success, text); },
            [&host](const common::LogLine& line, const QColor& colour) {
                host.appendResultLog(line, colour);
            },
            {}};
}

class CalibrationTest : public testing::Test {
  protected:
    // The service is provided before the feature is installed. After start-up the port is reported
    // open and the session logged in, so each test starts with an open port and a logged-in
    // session.
    void SetUp() override {
        host.provide(service);
        host.install(&bms::MakeCalibrationFeature);
        host.startUp();
        host.session().portOpened();
        logIn();
    }
    QTableWidget* grid(const char* name) const { return host.control<QTableWidget>(name); }
    // A cell that was never filled has no item and reads as an empty string, so tests can compare
    // it with "".
    QString cell(const char* name, int row, int column) const {
        const QTableWidgetItem* item = grid(name)->item(row, column);
        return item ? item->text() : QString();
    }
    // Changes only the text of an item already in the cell.
    void setCell(const char* name, int row, int column, const QString& text) {
        grid(name)->item(row, column)->setText(text);
    }
    void click(const char* name) { host.control<QPushButton>(name)->click(); }
    void trigger(const char* name) { host.control<QAction>(name)->trigger(); }
    void receive(const Bytes& frame) { host.receive(frame); }
    QLineEdit* tempK() const { return host.control<QLineEdit>("E_TempK"); }
    // Checks visibility relative to the calibration page, so the result holds even without the
    // window being shown.
    bool shownOnPage(const char* name) const {
        return grid(name)->isVisibleTo(host.page("TS_Adjust"));
    }
    void logIn() { host.session().state.LoggedIn = true; }
    // Shows the page with room for all of it, so its layout places the grids.
    void placeGrids() {
        QWidget* page = host.page("TS_Adjust");
        host.showPage(page);
        page->window()->resize(1600, 900);
        page->window()->show();
        // Layout requests are posted events; sending them now lets the grids take their final
        // geometry before the tests read it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    void answerTelemetry(const telemetry::ModuleTelemetry& t) {
        // Set to 0x03, the code of the query B_SampleV sends, before the telemetry frame arrives.
        host.session().state.LastCommandCode = 0x03;
        receive(TelemetryFrame(0, t));
    }

    TestHost host;
    // Declared after host, which is therefore initialised first, because this member takes host's
    // session and data folder.
    telemetry::TelemetryService service{host.session(), host.dataDir(), HostSinks(host)};
    ScriptedPrompts& prompts = host.scriptedPrompts();
    std::vector<Bytes>& written = host.written;
};

// SG_VKB has a caption row, a PACK row and 16 cell rows. SG_CKB has a caption row, six points of
// one measured and one sampled row each, and read/write row pairs for K, B, SK and SB. SG_CKB1 has
// five points and only K and B. The voltage columns run caption, measured, sampled, read K, write
// K.
TEST_F(CalibrationTest, pageHasItsGridsCaptionsAndControls) {
    EXPECT_EQ(cell("SG_VKB", 0, 1), "实  测  值");
    EXPECT_EQ(cell("SG_VKB", 0, 4), "下载 K 值");
    EXPECT_EQ(cell("SG_VKB", 1, 0), "PACK  电  压");
    EXPECT_EQ(cell("SG_VKB", 17, 0), "第【16】节电芯");
    EXPECT_EQ(grid("SG_VKB")->rowCount(), 18);
    EXPECT_EQ(grid("SG_CKB")->rowCount(), 21);
    EXPECT_EQ(grid("SG_CKB1")->rowCount(), 15);
    EXPECT_EQ(cell("SG_CKB", 0, 1), "充电电流");
    EXPECT_EQ(cell("SG_CKB", 11, 0), "实测电流6");
    EXPECT_EQ(cell("SG_CKB", 20, 0), "下载SB");
    EXPECT_EQ(cell("SG_CKB1", 10, 0), "采样电流5");
    EXPECT_EQ(cell("SG_CKB1", 14, 0), "下载B");
    // The long current grid right of the voltage grid, the short one right of it, both at
    // the top.
    placeGrids();
    EXPECT_GT(grid("SG_CKB")->x(), grid("SG_VKB")->geometry().right());
    EXPECT_GT(grid("SG_CKB1")->x(), grid("SG_CKB")->geometry().right());
    EXPECT_EQ(grid("SG_CKB1")->y(), grid("SG_CKB")->y());
    EXPECT_EQ(grid("SG_CKB")->y(), grid("SG_VKB")->y());
    EXPECT_TRUE(shownOnPage("SG_CKB"));
    EXPECT_TRUE(shownOnPage("SG_CKB1"));
    EXPECT_EQ(tempK()->text(), "10000");
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"B_ReadKB", "查询 KB"},   {"B_WriteKB", "修改 KB"},
                   {"B_SampleV", "电压采样"}, {"B_SampleC", "电流采样"},
                   {"B_CalcVK", "计算电压K"}, {"B_CalcCKB", "计算电流KB"}};
    for (const auto& b : buttons)
        EXPECT_EQ(host.control<QPushButton>(b.name)->text(), QString::fromUtf8(b.caption));
}

// A long answer fills the read cells: column 3 of SG_VKB, with row 1 for the first voltage K, and
// the odd rows 13 to 19 of SG_CKB for K, B, SK and SB.
TEST_F(CalibrationTest, answersFillTheReadCellsAndChooseTheGridOfTheirForm) {
    placeGrids();
    const QPoint longPlace = grid("SG_CKB")->pos();
    const bms::KbBlock block = SampleBlock();
    receive(KbAnswer(block, bms::KbForm::Long));
    EXPECT_EQ(cell("SG_VKB", 1, 3), "10000");
    EXPECT_EQ(cell("SG_VKB", 17, 3), "40000");
    EXPECT_EQ(cell("SG_CKB", 13, kCharge), "10100");
    EXPECT_EQ(cell("SG_CKB", 15, kCharge), "-12");
    EXPECT_EQ(cell("SG_CKB", 17, kCharge), "10200");
    EXPECT_EQ(cell("SG_CKB", 19, kDischarge), "-3");
    EXPECT_EQ(cell("SG_CKB", 15, kDischarge), "25");
    // The field shows the block's first temperature K.
    EXPECT_EQ(tempK()->text(), "10050");
    EXPECT_TRUE(shownOnPage("SG_CKB"));
    EXPECT_FALSE(shownOnPage("SG_CKB1"));

    // A short answer records the form in the session and shows SG_CKB1 in place of SG_CKB. Its
    // read rows are 11 for K and 13 for B.
    receive(KbAnswer(block, bms::KbForm::Short));
    EXPECT_EQ(host.session().state.KbFormatLong, 0u);
    EXPECT_FALSE(shownOnPage("SG_CKB"));
    EXPECT_TRUE(shownOnPage("SG_CKB1"));
    placeGrids();
    EXPECT_EQ(grid("SG_CKB1")->pos(), longPlace) << "the short grid takes the long one's place";
    EXPECT_EQ(cell("SG_CKB1", 11, kCharge), "10100");
    EXPECT_EQ(cell("SG_CKB1", 13, kDischarge), "25");

    // Back to the long form: the long grid is in its place again, the short one hidden.
    receive(KbAnswer(block, bms::KbForm::Long));
    EXPECT_TRUE(shownOnPage("SG_CKB"));
    EXPECT_FALSE(shownOnPage("SG_CKB1"));
    placeGrids();
    EXPECT_EQ(grid("SG_CKB")->pos(), longPlace);
}

TEST_F(CalibrationTest, voltageSampleFillsTheSampledColumnOnce) {
    // A click sends one query built by BuildCommand with 0 and 0x03, and marks the voltage sample
    // as requested.
    click("B_SampleV");
    ASSERT_EQ(written.size(), 1u);
    Bytes query(protocol::kCommandFrameSize);
    protocol::BuildCommand(query, 0, 0x03);
    EXPECT_EQ(written[0], query);
    EXPECT_TRUE(host.session().state.VoltageSampleRequested);

    telemetry::ModuleTelemetry t;
    t.PACK = -52000;
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(3200 + i);
    t.V[15] = 65535;
    // The answer clears the request and fills column 2: PACK in row 1 as a signed value, the 16
    // cells in rows 2 to 17, with 65535 shown unsigned.
    answerTelemetry(t);
    EXPECT_FALSE(host.session().state.VoltageSampleRequested);
    EXPECT_EQ(cell("SG_VKB", 1, 2), "-52000");
    EXPECT_EQ(cell("SG_VKB", 2, 2), "3200");
    EXPECT_EQ(cell("SG_VKB", 17, 2), "65535");

    // Without a request the next answer leaves the column alone.
    t.PACK = 1;
    answerTelemetry(t);
    EXPECT_EQ(cell("SG_VKB", 1, 2), "-52000");
}

TEST_F(CalibrationTest, currentSamplesFillThePointsInTurnByTheirSign) {
    telemetry::ModuleTelemetry t;
    const int currents[] = {100, -200, 0, 400, 500, 600, 700};
    // Each click and answer fills the sampled row of the next point, in the charge column for a
    // current of zero or more and in the discharge column below zero. So 100 goes to point 1 (row
    // 2), -200 to point 2 (row 4), 0 to point 3 and 600 to point 6 (row 12), and 700 wraps to
    // point 1.
    for (const int current : currents) {
        click("B_SampleC");
        t.I = current;
        answerTelemetry(t);
    }
    EXPECT_EQ(cell("SG_CKB", 2, kCharge), "700") << "the seventh sample wraps to point 1";
    EXPECT_EQ(cell("SG_CKB", 4, kDischarge), "-200");
    EXPECT_EQ(cell("SG_CKB", 4, kCharge), "");
    EXPECT_EQ(cell("SG_CKB", 6, kCharge), "0") << "zero counts as charge";
    EXPECT_EQ(cell("SG_CKB", 12, kCharge), "600");

    // The short form wraps after five points.
    receive(KbAnswer(SampleBlock(), bms::KbForm::Short));
    for (int i = 0; i < 5; ++i) {
        click("B_SampleC");
        t.I = -(i + 1);
        answerTelemetry(t);
    }
    EXPECT_EQ(cell("SG_CKB1", 4, kDischarge), "-1") << "the index goes on from point 1";
    EXPECT_EQ(cell("SG_CKB1", 10, kDischarge), "-4");
    EXPECT_EQ(cell("SG_CKB1", 2, kDischarge), "-5") << "and wraps after point 5";
}

// Column 4 gets present K × measured / sampled from columns 3, 1 and 2. Row 4 has present K "x",
// taken as 10000, so 3300 / 3300 gives 10000. Computing sends nothing to the module.
TEST_F(CalibrationTest, voltageKIsComputedFromTheRowsCells) {
    const struct {
        int row;
        const char* measured;
        const char* sampled;
        const char* present;
        const char* expected;
    } rows[] = {
        {1, "3300", "3290", "10000", "10030"},
        {2, "0", "3290", "10000", "10000"},
        {3, "3300", "", "10000", "10000"},
        {4, "3300", "3300", "x", "10000"},     // present K not a number: 10000
        {5, "abc", "3000", "10000", "10000"},  // measured not a number: 3000
    };
    for (const auto& r : rows) {
        setCell("SG_VKB", r.row, 1, r.measured);
        setCell("SG_VKB", r.row, 2, r.sampled);
        setCell("SG_VKB", r.row, 3, r.present);
    }
    click("B_CalcVK");
    for (const auto& r : rows) EXPECT_EQ(cell("SG_VKB", r.row, 4), r.expected) << r.row;
    EXPECT_EQ(cell("SG_VKB", 17, 4), "10000") << "an empty row";
    EXPECT_TRUE(written.empty());
}

TEST_F(CalibrationTest, currentFitsFillTheWriteRowsOrReportTheirFailure) {
    // The six points lie on measured = 1.25 × sampled + 16, in both columns with the sign turned
    // for discharge. This gives K 12500 and B 16 in write rows 14 and 16; SK 13414 and SB 0 land
    // in rows 18 and 20.
    const int sampled[] = {100, 200, 1000, 2000, 5000, 10000};
    const int measured[] = {141, 266, 1266, 2516, 6266, 12516};
    for (int p = 0; p < 6; ++p) {
        setCell("SG_CKB", 2 * p + 1, kCharge, QString::number(measured[p]));
        setCell("SG_CKB", 2 * p + 2, kCharge, QString::number(sampled[p]));
        setCell("SG_CKB", 2 * p + 1, kDischarge, QString::number(-measured[p]));
        setCell("SG_CKB", 2 * p + 2, kDischarge, QString::number(-sampled[p]));
    }
    click("B_CalcCKB");
    for (const int column : {kCharge, kDischarge}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(cell("SG_CKB", 14, column), "12500");
        EXPECT_EQ(cell("SG_CKB", 16, column), "16");
        EXPECT_EQ(cell("SG_CKB", 18, column), "13414");
        EXPECT_EQ(cell("SG_CKB", 20, column), "0");
    }
    // The status line reports on the discharge column, here and also below when the charge fit
    // fails.
    EXPECT_EQ(host.statusText().trimmed(), "计算放电电流KB成功。");

    // Four usable charge points: the charge fit fails and its rows stay; discharge goes on.
    setCell("SG_CKB", 1, kCharge, "");
    setCell("SG_CKB", 4, kCharge, "x");
    setCell("SG_CKB", 14, kCharge, "keep");
    click("B_CalcCKB");
    EXPECT_EQ(cell("SG_CKB", 14, kCharge), "keep");
    EXPECT_EQ(cell("SG_CKB", 16, kCharge), "16");
    EXPECT_EQ(host.statusText().trimmed(), "计算放电电流KB成功。");
    EXPECT_TRUE(written.empty());
}

TEST_F(CalibrationTest, chargeFailureIsShownWhenTheDischargeColumnFailsToo) {
    // In the discrete edition only the measured rows hold 5 and no sampled value exists, so both
    // fits fail and row 14 stays empty.
    click("B_CalcCKB");  // only the pre-filled measured rows: no usable point
    EXPECT_EQ(host.statusText().trimmed(), "计算放电电流KB失败！");
    EXPECT_EQ(cell("SG_CKB", 14, kCharge), "");
}

TEST_F(CalibrationTest, oneShortPointGivesTheRatioAndNoOffset) {
    receive(KbAnswer(SampleBlock(), bms::KbForm::Short));
    // Point 2 alone: 3000 measured over 2400 sampled is 1.25, so K is 12500 and B is 0. The
    // discharge measured rows are cleared so that column has no point.
    setCell("SG_CKB1", 3, kCharge, "3000");
    setCell("SG_CKB1", 4, kCharge, "2400");
    for (int row = 1; row <= 10; row += 2) setCell("SG_CKB1", row, kDischarge, "");
    click("B_CalcCKB");
    EXPECT_EQ(cell("SG_CKB1", 12, kCharge), "12500");
    EXPECT_EQ(cell("SG_CKB1", 14, kCharge), "0");
}

// The write: the form of the last answer, each value by its chain.
TEST_F(CalibrationTest, writeSendsTheChainedValuesInTheFormOfTheLastAnswer) {
    const bms::KbBlock read = SampleBlock();
    receive(KbAnswer(read, bms::KbForm::Long));
    setCell("SG_VKB", 1, 4, "10020");
    // The chain falls back to the read K 10100, so the write matches the read block there.
    setCell("SG_CKB", 14, kCharge, "x");  // not an integer: the read value
    setCell("SG_CKB", 16, kDischarge, "-40");
    // The temperature K typed here goes into all eight slots of the write.
    tempK()->setText("9990");
    click("B_WriteKB");
    ASSERT_EQ(written.size(), 1u);
    bms::KbBlock expected = read;
    expected.voltageK[0] = 10020;
    expected.discharge.b = -40;
    expected.temperatureK.fill(9990);
    EXPECT_EQ(written[0], bms::BuildKbWriteRequest(0, expected, bms::KbForm::Long));
    EXPECT_EQ(written[0].size(), 74u);
    // The write leaves 0x08 as the last command code.
    EXPECT_EQ(host.session().state.LastCommandCode, 0x08);

    // A short answer: the next write is 66 bytes from SG_CKB1; empty cells give the defaults.
    written.clear();
    // The short answer refills the temperature K field with the block's first temperature K, so
    // the next write repeats that value instead of 9990. The typed voltage K 10020 stays in its
    // write cell.
    receive(KbAnswer(read, bms::KbForm::Short));
    // Clearing both the read and write rows of K and B makes the chain fall through to K 10000 and
    // B 0.
    for (int row = 11; row <= 14; ++row) {
        setCell("SG_CKB1", row, kCharge, "");
        setCell("SG_CKB1", row, kDischarge, "");
    }
    click("B_WriteKB");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].size(), 66u);
    bms::KbBlock shortExpected = expected;
    shortExpected.temperatureK.fill(read.temperatureK[0]);
    shortExpected.charge = {10000, 0, 0, 0};
    shortExpected.discharge = {10000, 0, 0, 0};
    EXPECT_EQ(written[0], bms::BuildKbWriteRequest(0, shortExpected, bms::KbForm::Short));
}

// Before a write, the block last read since the port opened goes into the KB folder, named by
// the module's serial number; without a read the result log says there is no backup, and the
// write goes out either way. A backup that cannot be written stops the write.
TEST_F(CalibrationTest, writeKeepsTheBlockLastReadSinceThePortOpened) {
    const QString folder = common::DataPath("KB");
    const auto backups = [&folder] {
        return QDir(folder).entryList({"*.kb"}, QDir::Files, QDir::Name);
    };
    host.setModuleSerial("QOR-0042");

    // Without a read block there is nothing to keep, and the file field of the result log line
    // says there is none.
    click("B_WriteKB");
    ASSERT_EQ(written.size(), 1u) << "no block read: the write goes out without a backup";
    EXPECT_TRUE(backups().isEmpty());
    ASSERT_FALSE(host.resultLog.empty());
    EXPECT_TRUE(host.resultLog.back().file.contains("无"))
        << host.resultLog.back().file.toStdString();

    const bms::KbBlock read = SampleBlock();
    receive(KbAnswer(read, bms::KbForm::Long));
    setCell("SG_VKB", 1, 4, "10020");
    // The backup holds the block from the answer, not the typed 10020, and the result log line
    // names its path.
    click("B_WriteKB");
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(backups().size(), 1);
    const QString file = folder + "/" + backups().front();
    EXPECT_TRUE(backups().front().startsWith("QOR-0042-")) << file.toStdString();
    EXPECT_TRUE(host.resultLog.back().line.contains(file)) << "the result log names the file";
    const auto kept = bms::ParseKbFile(ReadBytes(file).toStdString(), bms::KbForm::Long);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->voltageK, read.voltageK) << "the block as read, not as written";
    EXPECT_EQ(kept->charge.sb, read.charge.sb);

    // The port opened again: another module may hang on it, its block was not read.
    host.firePortOpened();
    click("B_WriteKB");
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(backups().size(), 1);

    // A file where the folder belongs: the failure is told and nothing is written.
    receive(KbAnswer(read, bms::KbForm::Long));
    // A plain file at the KB path makes the backup fail: the status names the folder and no frame
    // is sent.
    QDir(folder).removeRecursively();
    WriteBytes(folder, "not a folder");
    click("B_WriteKB");
    EXPECT_EQ(written.size(), 3u);
    EXPECT_FALSE(host.statusSuccess());
    EXPECT_TRUE(host.statusText().contains(folder)) << host.statusText().toStdString();
    QFile::remove(folder);
}

TEST_F(CalibrationTest, popupMenusActOnTheGridOfTheCurrentForm) {
    receive(KbAnswer(SampleBlock(), bms::KbForm::Long));
    // PM_LoadVK puts 10000 in the write column of every voltage row. PM_CopyVK then copies the
    // read column over it cell by cell, empty cells included.
    trigger("PM_LoadVK");
    for (int row = 1; row <= 17; ++row) EXPECT_EQ(cell("SG_VKB", row, 4), "10000") << row;
    setCell("SG_VKB", 5, 3, "");
    trigger("PM_CopyVK");
    EXPECT_EQ(cell("SG_VKB", 17, 4), "40000");
    EXPECT_EQ(cell("SG_VKB", 5, 4), "") << "an empty read cell is copied too";

    // PM_LoadCKB writes K 10000, B 0, SK 10000 and SB 0 into the even rows 14 to 20 of the long
    // grid. PM_CopyCKB copies each read row into the write row below it.
    trigger("PM_LoadCKB");
    const char* const longDefaults[] = {"10000", "0", "10000", "0"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell("SG_CKB", 14 + 2 * i, kCharge), longDefaults[i]);
        EXPECT_EQ(cell("SG_CKB", 14 + 2 * i, kDischarge), longDefaults[i]);
    }
    trigger("PM_CopyCKB");
    EXPECT_EQ(cell("SG_CKB", 14, kCharge), "10100");
    EXPECT_EQ(cell("SG_CKB", 20, kDischarge), "-3");
    EXPECT_EQ(cell("SG_CKB1", 12, kCharge), "") << "the other form's grid is untouched";

    receive(KbAnswer(SampleBlock(), bms::KbForm::Short));
    // With the short form shown, the same actions work on rows 11 to 14 of SG_CKB1.
    trigger("PM_LoadCKB");
    EXPECT_EQ(cell("SG_CKB1", 12, kDischarge), "10000");
    EXPECT_EQ(cell("SG_CKB1", 14, kDischarge), "0");
    trigger("PM_CopyCKB");
    EXPECT_EQ(cell("SG_CKB1", 14, kCharge), "-12");
}

TEST_F(CalibrationTest, temperatureKTakesOnlyDigitsPointAndMinus) {
    QLineEdit* edit = tempK();
    // Digits, '.' and '-' are accepted in any order. Any other character is refused with one
    // information prompt, and editing keys such as Backspace still work.
    edit->clear();
    QTest::keyClicks(edit, "-1.5");
    EXPECT_EQ(edit->text(), "-1.5");
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::Information).isEmpty());
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(edit->text(), "-1.5");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Information),
              QStringList{"不可输入非数字字符！"});
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "-1.");
}

TEST_F(CalibrationTest, measuredCurrentsArePrefilledFromTheEditionsSection) {
    // Without BMSAdjust.ini and Version.dat: the discrete BMS edition, 5 in SG_CKB only.
    for (int row = 1; row <= 11; row += 2) {
        EXPECT_EQ(cell("SG_CKB", row, kCharge), "5") << row;
        EXPECT_EQ(cell("SG_CKB", row, kDischarge), "5") << row;
    }
    EXPECT_EQ(cell("SG_CKB1", 1, kCharge), "");
    EXPECT_EQ(cell("SG_CKB", 2, kCharge), "") << "sampled rows stay empty";
    // The standard 3U edition: 10 in both grids.
    host.setEdition(widgets::kEditionStandard3U);
    for (int row = 1; row <= 11; row += 2) EXPECT_EQ(cell("SG_CKB", row, kDischarge), "10");
    for (int row = 1; row <= 9; row += 2) EXPECT_EQ(cell("SG_CKB1", row, kCharge), "10");

    // Charge1 and DisCharge6 fill SG_CKB rows 1 and 11; Charge7 and DisCharge11 fill SG_CKB1 rows
    // 1 and 9.
    WriteBytes(common::BmsAdjustIniPath(),
               "[3UCurrentAdjust]\r\nCharge1=50\r\nDisCharge6=-60\r\nCharge7=70\r\n"
               "DisCharge11=-110\r\n[BMSCurrentAdjust]\r\nCharge2=22\r\n");
    // Setting the edition again reloads the grids from the file just written.
    host.setEdition(widgets::kEditionStandard3U);
    EXPECT_EQ(cell("SG_CKB", 1, kCharge), "50");
    EXPECT_EQ(cell("SG_CKB", 11, kDischarge), "-60");
    EXPECT_EQ(cell("SG_CKB1", 1, kCharge), "70");
    EXPECT_EQ(cell("SG_CKB1", 9, kDischarge), "-110");

    // The discrete section's Charge2 fills row 3, and the keys it lacks give 5. SG_CKB1 keeps the
    // 3U values because this edition leaves the short grid alone.
    host.setEdition(widgets::kEditionDiscrete);
    EXPECT_EQ(cell("SG_CKB", 1, kCharge), "5");
    EXPECT_EQ(cell("SG_CKB", 3, kCharge), "22");
    EXPECT_EQ(cell("SG_CKB", 11, kDischarge), "5");
    EXPECT_EQ(cell("SG_CKB1", 1, kCharge), "70") << "the short grid keeps its values";
}

// Adds the calibration page and a fresh folder for .kb files to each test.
class CalibrationFilesTest : public CalibrationTest {
  protected:
    void SetUp() override {
        CalibrationTest::SetUp();
        page = host.page("TS_Adjust");
        dir = FreshQDir("kb");
    }
    QWidget* page = nullptr;
    QString dir;
};

// Saving the short layout with empty write cells and the read values of a fresh module.
TEST_F(CalibrationFilesTest, shortLayoutSaveWritesTheReadValuesAndLoadsBackIntoTheWriteCells) {
    bms::KbBlock read;
    read.voltageK.fill(10000);
    read.charge = {10000, 0, 0, 0};
    read.discharge = {10000, 0, 0, 0};
    read.temperatureK.fill(10000);
    receive(KbAnswer(read, bms::KbForm::Short));
    const QString file = dir + "/short.kb";
    // The scripted save dialog answers with this path.
    prompts.fileAnswers.push_back(file);
    host.saveFiles(page);
    // Empty write cells save the read values, giving the unit line of 25 values.
    EXPECT_EQ(host.statusText().trimmed(), "Succeed to save KB!");
    QByteArray expected;
    for (int i = 0; i < 17; ++i) expected += "10000\t";
    expected += "10000\t0\t10000\t0\t10000\t10000\t10000\t10000\t\r\n";
    EXPECT_EQ(ReadBytes(file), expected);

    // A value typed before loading is replaced by the file's first temperature K.
    tempK()->setText("9000");
    prompts.fileAnswers.push_back(file);
    host.loadFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "Succeed to load KB!");
    EXPECT_EQ(cell("SG_VKB", 1, 4), "10000");
    EXPECT_EQ(cell("SG_CKB1", 12, kCharge), "10000");
    EXPECT_EQ(cell("SG_CKB1", 14, kDischarge), "0");
    EXPECT_EQ(tempK()->text(), "10000");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::OpenFile), QStringList{"Load KB"});
}

TEST_F(CalibrationFilesTest, longLayoutRoundTripsAndAShortFileFailsWithoutChangingCells) {
    receive(KbAnswer(SampleBlock(), bms::KbForm::Long));
    trigger("PM_CopyVK");
    trigger("PM_CopyCKB");
    const QString file = dir + "/long.kb";
    prompts.fileAnswers.push_back(file);
    host.saveFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "保存KB参数成功!");
    // The file starts with the copied voltage K 10000 and 10001.
    EXPECT_TRUE(ReadBytes(file).startsWith("10000\t10001\t"));
    // 40000 is saved as its signed 16-bit value, 40000 − 65536 = −25536, and loads back as 40000.
    EXPECT_TRUE(ReadBytes(file).contains("\t-25536\t")) << "40000 as its signed reading";

    // Resetting the write cells first shows that the load is what brings the values back.
    trigger("PM_LoadVK");
    trigger("PM_LoadCKB");
    prompts.fileAnswers.push_back(file);
    host.loadFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "导入KB参数成功!");
    EXPECT_EQ(cell("SG_VKB", 17, 4), "40000");
    EXPECT_EQ(cell("SG_CKB", 16, kCharge), "-12");
    EXPECT_EQ(cell("SG_CKB", 18, kCharge), "10200");
    EXPECT_EQ(cell("SG_CKB", 20, kDischarge), "-3");

    const QString shortFile = dir + "/short.kb";
    QByteArray line;
    // 25 values make a short line, which the long form refuses; the write cells and the typed
    // temperature K stay as they were.
    for (int i = 0; i < 25; ++i) line += "10000\t";
    WriteBytes(shortFile, line + "\r\n");
    trigger("PM_LoadVK");
    prompts.fileAnswers.push_back(shortFile);
    tempK()->setText("1234");
    host.loadFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "导入KB参数失败!");
    EXPECT_EQ(cell("SG_VKB", 17, 4), "10000");
    EXPECT_EQ(tempK()->text(), "1234");
}

TEST_F(CalibrationFilesTest, aSaveThatCannotBeWrittenSaysSoInItsLayout) {
    // A folder at the chosen path makes the save fail. The message joins the layout's text with
    // the reason: Chinese for the long layout, English for the short one.
    const QString folderInTheWay = dir + "/taken.kb";
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    prompts.fileAnswers.push_back(folderInTheWay);
    host.saveFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "保存KB参数出错! Is a directory");
    receive(KbAnswer(SampleBlock(), bms::KbForm::Short));
    prompts.fileAnswers.push_back(folderInTheWay);
    host.saveFiles(page);
    EXPECT_EQ(host.statusText().trimmed(), "Fail to save KB! Is a directory");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::SaveFile), (QStringList{"Save", "Save"}));
}

// "与文件对比..." on every grid: the block last read against a .kb file of its form; the read
// cells that differ are marked until the next read answer, the status line says how many.
TEST_F(CalibrationFilesTest, compareMarksTheReadCellsThatDifferFromTheFile) {
    // Before any read, the compare fails without opening a file dialog.
    trigger("PM_CompareKB");
    EXPECT_FALSE(host.statusSuccess()) << "nothing was read yet";
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::OpenFile).isEmpty());
    for (const char* name : {"SG_VKB", "SG_CKB", "SG_CKB1"})
        EXPECT_TRUE(grid(name)->actions().contains(host.control<QAction>("PM_CompareKB")));

    const bms::KbBlock read = SampleBlock();
    receive(KbAnswer(read, bms::KbForm::Long));
    bms::KbBlock file = read;
    file.voltageK[2] = 10100;  // cell 2
    file.discharge.b = -25;
    file.charge.sk = 10000;
    file.temperatureK[0] = 10000;
    // Slot 6 is not saved in a long file, so it does not count. The four differences are voltage K
    // 2, discharge B, charge SK and temperature K.
    file.temperatureK[6] = 1;  // not in the file
    const QString path = dir + "/other.kb";
    WriteBytes(path, QByteArray::fromStdString(bms::EncodeKbFile(file, bms::KbForm::Long)));
    prompts.fileAnswers.push_back(path);
    trigger("PM_CompareKB");
    EXPECT_EQ(host.statusText(), "4 项与文件不同");
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::OpenFile), QStringList{"Compare KB"});
    using bms::CalibrationPage;
    // Voltage K index 2 is marked at row 3 of column 3, the read column; the write cell of that
    // row is not marked.
    EXPECT_TRUE(CalibrationPage::isMarked(grid("SG_VKB"), 3, 3));
    EXPECT_FALSE(CalibrationPage::isMarked(grid("SG_VKB"), 2, 3));
    EXPECT_FALSE(CalibrationPage::isMarked(grid("SG_VKB"), 3, 4)) << "only read cells";
    EXPECT_TRUE(CalibrationPage::isMarked(grid("SG_CKB"), 15, kDischarge));
    EXPECT_FALSE(CalibrationPage::isMarked(grid("SG_CKB"), 15, kCharge));
    EXPECT_TRUE(CalibrationPage::isMarked(grid("SG_CKB"), 17, kCharge));
    auto* calibration = static_cast<CalibrationPage*>(page);
    EXPECT_TRUE(calibration->isTemperatureKMarked());

    // The next read takes the marks off; the same file then differs nowhere.
    receive(KbAnswer(file, bms::KbForm::Long));
    EXPECT_FALSE(CalibrationPage::isMarked(grid("SG_VKB"), 3, 3));
    EXPECT_FALSE(CalibrationPage::isMarked(grid("SG_CKB"), 15, kDischarge));
    EXPECT_FALSE(calibration->isTemperatureKMarked());
    prompts.fileAnswers.push_back(path);
    trigger("PM_CompareKB");
    EXPECT_EQ(host.statusText(), "0 项与文件不同");
    EXPECT_TRUE(host.statusSuccess());

    // The short form compares a short file; a long-only file is refused, no marks change.
    receive(KbAnswer(read, bms::KbForm::Short));
    const QString broken = dir + "/broken.kb";
    // Two values cannot form a short block, so the file is refused and the status names it.
    WriteBytes(broken, "10000\t10000\r\n");
    prompts.fileAnswers.push_back(broken);
    trigger("PM_CompareKB");
    EXPECT_FALSE(host.statusSuccess());
    EXPECT_TRUE(host.statusText().contains("broken.kb")) << host.statusText().toStdString();
    // The short file has no SK, so only three differences remain, and discharge B is now marked in
    // row 13 of SG_CKB1.
    WriteBytes(path, QByteArray::fromStdString(bms::EncodeKbFile(file, bms::KbForm::Short)));
    prompts.fileAnswers.push_back(path);
    trigger("PM_CompareKB");
    EXPECT_EQ(host.statusText(), "3 项与文件不同") << "no small-current segment";
    EXPECT_TRUE(CalibrationPage::isMarked(grid("SG_CKB1"), 13, kDischarge));
}

}  // namespace
}  // namespace qor::test
