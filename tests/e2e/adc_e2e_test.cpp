// The ADC page end to end: the real window, the real serial component and the virtual
// module, whose counts follow the telemetry it reports.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "bms/adc_readings.h"
#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "module_window_fixture.h"
#include "sim/telemetry_model.h"
#include "support/test_files.h"
#include "widgets/colours.h"

namespace qor::test {
namespace {

class AdcE2eTest : public ModuleWindowFixture {
  protected:
    void SetUp() override {
        ModuleWindowFixture::SetUp();
        telemetry::ModuleTelemetry t;
        t.PACK = 52800;
        // Each cell voltage is 3 mV above the one before (3280, 3283, 3286, …), so every cell has
        // its own count and a count shown in the wrong cell fails the comparison.
        for (std::size_t k = 0; k < t.V.size(); ++k)
            t.V[k] = static_cast<std::uint16_t>(3280 + 3 * k);
        // A negative current: the single-read test expects the charge-current cell to show "0" for
        // it.
        t.I = -12500;
        t.T = {18, 19, 20, 21, 22, 23, 24, 25};
        module->setFixedTelemetry(t);
        // The counts the virtual module answers with for this telemetry; every grid cell and log
        // field is checked against them.
        expected = sim::TelemetryModel::AdcCountsOf(t);

        // The port is reached through a link of this test's own, removed with the module: a
        // freed /dev/pts/N may be handed to another test running in parallel at once.
        link = FreshDir("adc-module") / "module";
        std::filesystem::create_symlink(module->devicePath(), link);
        // The window opens the link, not the device itself, so removing the link when the module
        // stops takes the port away for good.
        window->comm().setCommName(QString::fromStdString(link.string()));
        click("TB_COMSwitch");
        click("TB_LOG");
        // Logging in needs the open port, and every page button needs the login, so setup waits
        // for it before any test runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        box = window->findChild<QCheckBox*>("CB_AutoReadADC");
        ASSERT_NE(box, nullptr);
    }

    QString cell(const char* grid, int row, int column) const {
        // Only cells the page has filled may be asked for: a missing grid or item is dereferenced
        // without a check.
        return window->findChild<QTableWidget*>(grid)->item(row, column)->text();
    }
    QStringList logLines() const {
        // The log is GBK text with CRLF line ends; dropping empty parts discards the one after the
        // last CRLF, so the count is the header plus one line per answer.
        return common::FromGbk(ReadBytes(logPath())).split("\r\n", Qt::SkipEmptyParts);
    }
    // The log file is named by the data folder and today's date.
    QString logPath() const { return bms::AdcLogPath(dataDir, QDate::currentDate()); }

    bms::AdcCounts expected{};
    std::filesystem::path link;
    QCheckBox* box = nullptr;
};

TEST_F(AdcE2eTest, singleReadFillsTheGridsWithTheModulesCounts) {
    window->findChild<QPushButton*>("B_ReadADC")->click();
    const QString port = QString::number(expected[0]);
    // The first grid cell showing the first expected count means the answer has arrived and the
    // grids are filled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell("SG_VADC", 1, 1) == port; }, kAnswerWaitMs));
    EXPECT_EQ(statusText(), "    查询ADC成功！");
    const auto& cells = bms::AdcCells();
    const char* grids[] = {"SG_VADC", "SG_CADC", "SG_TADC"};
    for (std::size_t k = 0; k < bms::kAdcCount; ++k)
        EXPECT_EQ(cell(grids[int(cells[k].grid)], cells[k].row, cells[k].column),
                  QString::number(expected[k]))
            << k;
    EXPECT_EQ(cell("SG_CADC", 1, 1), "0") << "discharging: no charge current";
    // A single read writes no log line.
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(AdcE2eTest, periodicReadingLogsEveryAnswerUntilThePortGoesAway) {
    // The shortest interval, so the header and two answers arrive within the five-second wait.
    window->findChild<QLineEdit*>("CB_AutoReadADCInterval")->setText("1");
    box->click();
    ASSERT_TRUE(box->isChecked());
    EXPECT_FALSE(button("TB_COMSwitch")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return logLines().size() >= 3; }, 5000));

    const QStringList lines = logLines();
    EXPECT_EQ(lines[0], common::FromGbk(common::CsvLine(bms::AdcLogHeader())).trimmed());
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(',');
        // Field 0 is not compared; the counts start at field 1, one per count.
        ASSERT_EQ(fields.size(), 29) << lines[i].toStdString();
        for (std::size_t k = 0; k < bms::kAdcCount; ++k)
            EXPECT_EQ(fields[int(k) + 1], QString::number(expected[k])) << i << " " << k;
    }

    module->stop();
    std::filesystem::remove(link);
    // The port closing is the window noticing that the module is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().state.PortOpen; }, 1000));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(window->findChild<QTimer*>("Timer2")->isActive());
    EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("B_ReadADC")->isEnabled());
    // Periodic reading stopped on its own: the box is cleared, the timer stopped, the buttons
    // enabled again, the log closed and the status shown in the failure colour.
    EXPECT_EQ(OpenHandleCount(logPath()), 0);
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    const int logged = int(logLines().size());
    // Waiting longer than the interval shows that the stopped timer logs nothing more.
    QTest::qWait(1500);
    EXPECT_EQ(int(logLines().size()), logged) << "nothing more is logged";
}

}  // namespace
}  // namespace qor::test
