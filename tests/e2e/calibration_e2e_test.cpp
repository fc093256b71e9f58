// A whole calibration end to end: the real window, the real serial component and the virtual
// module, in the long and in the short K/B form. Read the block, sample the voltages and six
// (five) current points, type the meter's values, compute, write, and save and load a .kb file.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "bms/kb_block.h"
#include "module_window_fixture.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

constexpr int kCharge = 1;

bms::KbBlock ModuleBlock() {
    bms::KbBlock b;
    b.voltageK.fill(10000);
    b.voltageK[0] = 10010;
    b.charge = {10100, -12, 10200, 7};
    b.discharge = {9900, 25, 9800, -3};
    b.temperatureK.fill(10000);
    b.temperatureK[0] = 10050;
    return b;
}

class CalibrationE2eTest : public ModuleWindowFixture {
  protected:
    void SetUp() override {
        ModuleWindowFixture::SetUp();
        module->withState([](sim::ModuleState& state) { state.kbBlock = ModuleBlock(); });
        click("TB_COMSwitch");
        click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        window->showPage(window->page("TS_Adjust"));
    }

    QTableWidget* grid(const char* name) const { return window->findChild<QTableWidget*>(name); }
    QString cell(const char* name, int row, int column) const {
        return grid(name)->item(row, column)->text();
    }
    void setCell(const char* name, int row, int column, const QString& text) {
        grid(name)->item(row, column)->setText(text);
    }
    void press(const char* name) {
        QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    // Presses the button and waits until the cell shows `text`.
    ::testing::AssertionResult pressAndWait(const char* button, const char* gridName, int row,
                                            int column, const QString& text) {
        press(button);
        if (QTest::qWaitFor([&] { return cell(gridName, row, column) == text; }, kAnswerWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << button << ": " << gridName << "(" << row << "," << column << ") shows '"
               << cell(gridName, row, column).toStdString() << "', not '" << text.toStdString()
               << "'";
    }

    // The run of a calibration in the form of the module; `gridName` is the current grid
    // the page shows for it, with `points` points.
    void calibrate(bms::KbForm form, const char* gridName, int points) {
        ASSERT_TRUE(pressAndWait("B_ReadKB", "SG_VKB", 1, 3, "10010"));
        struct Rows {
            int kRead;
            int bRead;
        };
        const Rows rows = form == bms::KbForm::Long ? Rows{13, 15} : Rows{11, 13};
        EXPECT_EQ(cell(gridName, rows.kRead, kCharge), "10100");
        EXPECT_EQ(window->findChild<QLineEdit*>("E_TempK")->text(), "10050");
        EXPECT_TRUE(grid(gridName)->isVisibleTo(window->page("TS_Adjust")));

        // Voltages: the module reads 3290 mV where the meter shows 3300.
        telemetry::ModuleTelemetry t = module->telemetry();
        t.PACK = 52640;
        t.V.fill(3290);
        module->setFixedTelemetry(t);
        ASSERT_TRUE(pressAndWait("B_SampleV", "SG_VKB", 2, 2, "3290"));
        EXPECT_EQ(cell("SG_VKB", 1, 2), "52640");
        for (int row = 2; row <= 17; ++row) setCell("SG_VKB", row, 1, "3300");
        setCell("SG_VKB", 1, 1, "52800");
        press("B_CalcVK");
        EXPECT_EQ(cell("SG_VKB", 2, 4), "10030");
        EXPECT_EQ(cell("SG_VKB", 1, 4), QString::number(52800 * 10010 / 52640));

        // Currents: measured = 1.25 × sampled + 16 at each point.
        const int sampled[] = {100, 200, 1000, 2000, 5000, 10000};
        for (int p = 0; p < points; ++p) {
            t.I = sampled[p];
            module->setFixedTelemetry(t);
            setCell(gridName, 2 * p + 1, kCharge, QString::number(sampled[p] * 5 / 4 + 16));
            ASSERT_TRUE(
                pressAndWait("B_SampleC", gridName, 2 * p + 2, kCharge, QString::number(t.I)));
        }
        press("B_CalcCKB");
        EXPECT_EQ(cell(gridName, rows.kRead + 1, kCharge), "12500");
        EXPECT_EQ(cell(gridName, rows.bRead + 1, kCharge), "16");

        press("B_WriteKB");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return module->stateSnapshot().kbBlock.charge.k == 12500; }, kAnswerWaitMs));
        const bms::KbBlock written = module->stateSnapshot().kbBlock;
        EXPECT_EQ(written.charge.b, 16);
        EXPECT_EQ(written.voltageK[1], 10030);
        EXPECT_EQ(written.temperatureK[7], 10050);
        // Reading back shows what was written.
        ASSERT_TRUE(pressAndWait("B_ReadKB", "SG_VKB", 2, 3, "10030"));
        EXPECT_EQ(cell(gridName, rows.kRead, kCharge), "12500");

        // A .kb file of this form, saved and loaded into the write cells.
        const QString file = FreshQDir("kb") + "/module.kb";
        prompts.fileAnswers.push_back(file);
        window->TB_SaveClick();
        ASSERT_TRUE(QFileInfo::exists(file));
        setCell("SG_VKB", 2, 4, "");
        setCell(gridName, rows.kRead + 1, kCharge, "");
        prompts.fileAnswers.push_back(file);
        window->TB_LoadClick();
        EXPECT_EQ(cell("SG_VKB", 2, 4), "10030");
        EXPECT_EQ(cell(gridName, rows.kRead + 1, kCharge), "12500");
    }
};

TEST_F(CalibrationE2eTest, aWholeCalibrationOfALongBlockModule) {
    calibrate(bms::KbForm::Long, "SG_CKB", 6);
    EXPECT_EQ(cell("SG_CKB", 18, kCharge), "13414");
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge.sk, 13414);
    EXPECT_EQ(statusText().trimmed(), "导入KB参数成功!");
}

class ShortCalibrationE2eTest : public CalibrationE2eTest {
  protected:
    void adjustModule(sim::SimOptions& options) override { options.kbLong = false; }
};

TEST_F(ShortCalibrationE2eTest, aWholeCalibrationOfAShortBlockModule) {
    calibrate(bms::KbForm::Short, "SG_CKB1", 5);
    EXPECT_FALSE(grid("SG_CKB")->isVisibleTo(window->page("TS_Adjust")));
    EXPECT_EQ(window->session().state.KbFormatLong, 0u);
    EXPECT_EQ(module->stateSnapshot().kbBlock.charge.sk, 10200)
        << "a short write keeps the small-current segment";
    EXPECT_EQ(statusText().trimmed(), "Succeed to load KB!");
}

}  // namespace
}  // namespace qor::test
