// The telemetry page as built: names, captions, grid shape, positions, lamp states.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "telemetry/telemetry_page.h"
#include "telemetry/telemetry_view_rules.h"
#include "widgets/gauge.h"
#include "widgets/lamp_widget.h"

namespace qor::telemetry {
namespace {

// Turns the rule layer's Rgb into a QColor with full alpha, so rule colours compare directly with
// widget colours.
QColor Q(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// gtest builds a new fixture for every TEST_F, so each test starts with a freshly built page and
// no lamp or gauge state carried over.
class TelemetryPageTest : public testing::Test {
  protected:
    TelemetryPage page;
};

// Before any show* call, every lamp that has a colour rule starts at (192, 192, 192). The
// run-state gauge starts green on white at 0 with its text shown, while the positive gauge hides
// its text.
TEST_F(TelemetryPageTest, everyLampIsSilverBeforeTheFirstAnswer) {
    for (const LampRule& rule : StatusLampRules()) {
        widgets::LampWidget* lamp = page.lamp(rule.name);
        ASSERT_NE(lamp, nullptr) << rule.name;
        EXPECT_EQ(lamp->colour(), QColor(192, 192, 192)) << rule.name;
    }
    // The four battery-state lamps are looked up by name and checked for the same start colour as
    // the rule lamps.
    for (const char* name : {"S_ChgStatus", "S_DisStatus", "S_FullStatus", "S_IdleStatus"}) {
        ASSERT_NE(page.lamp(name), nullptr) << name;
        EXPECT_EQ(page.lamp(name)->colour(), QColor(192, 192, 192)) << name;
    }
    EXPECT_EQ(page.runStateGauge()->foreColour(), QColor(0, 255, 0));
    EXPECT_EQ(page.runStateGauge()->backColour(), QColor(Qt::white));
    EXPECT_EQ(page.runStateGauge()->progress(), 0);
    EXPECT_TRUE(page.runStateGauge()->showText());
    EXPECT_FALSE(page.positiveGauge()->showText());
}

TEST_F(TelemetryPageTest, namedControlsCarryTheirTexts) {
    struct Named {
        const char* name;
        QString text;
    };
    const Named named[] = {
        {"TeGroupBox3", QStringLiteral("告警         信     息          保护")},
        {"TeGroupBox1", QStringLiteral("失效状态")},
        {"TeGroupBox5", QStringLiteral("其他信息")},
        {"TeEffectGroupBox2", QStringLiteral("均衡信息")},
        {"TeGroupBox4", QStringLiteral("电池状态")},
        {"TeLabel7", QStringLiteral("单次查询：")},
        {"B_Query", QStringLiteral("执行")},
        {"TeLabel31", QStringLiteral("自动轮询：")},
        {"TeScrollingLabel3", QStringLiteral("      周期设置：")},
        {"TeScrollingLabel4", QStringLiteral("【S】")},
        {"CB_AutoQuery", QStringLiteral("执行")},
        {"L_SOC", QStringLiteral("SOC-0%")},
    };
    // findChild searches all descendants by object name. The casts pick the text getter by widget
    // type: QAbstractButton covers both the push button and the check box, and any other type
    // leaves text empty, so its comparison fails.
    for (const Named& n : named) {
        QWidget* w = page.findChild<QWidget*>(QString::fromLatin1(n.name));
        ASSERT_NE(w, nullptr) << n.name;
        QString text;
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        EXPECT_EQ(text, n.text) << n.name;
    }
    // The caption is compared with its surrounding spaces exactly as given.
    EXPECT_EQ(page.objectName(), QStringLiteral("TS_TSBS"));
    EXPECT_EQ(TelemetryPage::kCaption, QStringLiteral("   遥测    "));
    // The interval box starts on "1".
    EXPECT_EQ(page.intervalBox()->currentText(), QStringLiteral("1"));
    EXPECT_EQ(page.findChild<QWidget*>("TeGroupBox3")->toolTip(),
              QStringLiteral("左列黄灯告警，右列红灯保护"));
    EXPECT_EQ(page.findChild<QWidget*>("TeGroupBox1")->toolTip(),
              QStringLiteral("绿灯正常，红灯失效"));
    EXPECT_EQ(page.socBar()->toolTip(), QStringLiteral("剩余容量"));
    // The three calibration lamps share one tooltip, and S_Heater has none.
    for (const char* name : {"S_Adjusted_V", "S_Adjusted_C", "S_Chg_Limit"})
        EXPECT_EQ(page.lamp(name)->toolTip(), QStringLiteral("未校准红灯亮，已校准灭")) << name;
    EXPECT_TRUE(page.lamp("S_Heater")->toolTip().isEmpty());
}

TEST_F(TelemetryPageTest, startUpVisibilityAndTimer) {
    // isVisible() is false for every child of an unshown window, so the page must be shown before
    // the visible-lamp checks can pass.
    page.show();
    EXPECT_FALSE(page.detailGrid()->isVisible());
    EXPECT_FALSE(page.findChild<QWidget*>("TeEffectGroupBox2")->isVisible());
    EXPECT_FALSE(page.socBar()->isVisible());
    EXPECT_FALSE(page.socLabel()->isVisible());
    // Hidden rows and hidden lamps.
    for (const char* name : {"S_Alarm4", "S_Protect4", "S_Alarm14", "S_Protect14", "S_Protect21",
                             "S_Alarm17", "S_Fail7"})
        EXPECT_FALSE(page.lamp(name)->isVisible()) << name;
    // These lamps, in the same groups as the hidden ones, must stay visible, so hiding is per row
    // or lamp rather than per group.
    for (const char* name : {"S_Alarm1", "S_Alarm18", "S_Alarm21", "S_Protect20", "S_Fail9",
                             "S_Chg_Limit", "S_IdleStatus"})
        EXPECT_TRUE(page.lamp(name)->isVisible()) << name;
    EXPECT_TRUE(page.queryButton()->isVisible());
    EXPECT_TRUE(page.autoQueryBox()->isVisible());
    // The query timer is named Timer1, set to 500 ms and not running once the page is built.
    EXPECT_EQ(page.queryTimer()->objectName(), QStringLiteral("Timer1"));
    EXPECT_EQ(page.queryTimer()->interval(), 500);
    EXPECT_FALSE(page.queryTimer()->isActive());
}

TEST_F(TelemetryPageTest, queryControlsSitBelowTheValueGrid) {
    page.show();
    // show() only posts layout requests. Sending them and processing events lets the layouts set
    // geometry before positions are read; otherwise widgets could still report their initial
    // positions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // Maps each widget's origin into page coordinates so that widgets inside different group boxes
    // can be compared. A missing name records a failure and yields an empty QRect instead of
    // dereferencing null.
    const auto at = [this](const char* name) {
        auto* w = page.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w ? QRect(w->mapTo(&page, QPoint(0, 0)), w->size()) : QRect();
    };
    // "单次查询：" beside its button, "自动轮询：" below it beside the period group; both
    // rows below the value grid, and the lamp groups right of the grid.
    const QRect grid = at("SG_TSBS");
    // QRect::bottom() is top + height - 1, so a strictly greater top means the rows do not
    // overlap.
    EXPECT_GT(at("TeLabel7").top(), grid.bottom());
    EXPECT_GT(at("B_Query").left(), at("TeLabel7").right());
    EXPECT_GT(at("TeLabel31").top(), at("TeLabel7").bottom());
    EXPECT_GT(at("TeGroupBox15").top(), at("B_Query").bottom());
    // The period group's left edge lines up exactly with the button's.
    EXPECT_EQ(at("TeGroupBox15").left(), at("B_Query").left());
    EXPECT_GT(at("TeGroupBox3").left(), grid.right());
    EXPECT_GT(at("TeGroupBox1").left(), at("TeGroupBox3").right());
    EXPECT_GT(at("TeGroupBox4").left(), at("TeGroupBox1").right());
    // The period label, the interval combo, the unit label and the auto-query box must have
    // TeGroupBox15 as their direct parent.
    for (const char* name :
         {"TeScrollingLabel3", "CB_AutoQueryInterval", "TeScrollingLabel4", "CB_AutoQuery"})
        EXPECT_EQ(page.findChild<QWidget*>(name)->parentWidget()->objectName(),
                  QStringLiteral("TeGroupBox15"))
            << name;
}

TEST_F(TelemetryPageTest, valueGridShapeCaptionsAndUnits) {
    QTableWidget* g = page.valueGrid();
    EXPECT_EQ(g->objectName(), QStringLiteral("SG_TSBS"));
    ASSERT_EQ(g->columnCount(), 6);
    ASSERT_EQ(g->rowCount(), 19);
    // The given widths are minimums: a column grows to its widest text (tests/app's text-fit
    // test checks the fit in both languages).
    const int widths[] = {90, 100, 60, 90, 100, 60};
    // The given widths are minimums, while row heights are exact at 20.
    for (int c = 0; c < 6; ++c) EXPECT_GE(g->columnWidth(c), widths[c]) << c;
    for (int r = 0; r < 19; ++r) EXPECT_EQ(g->rowHeight(r), 20) << r;
    // Each cell is given as column then row, matching cellText(column, row).
    const struct {
        int column, row;
        QString text;
    } cells[] = {{0, 0, QStringLiteral("PACK  电压")},
                 {2, 0, QStringLiteral("【mV】")},
                 {0, 9, QStringLiteral("第【8】节电芯")},
                 {0, 18, QStringLiteral("电    流")},
                 {2, 18, QStringLiteral("【mA】")},
                 {3, 0, QStringLiteral("第【1】个温度")},
                 {5, 7, QStringLiteral("【℃】")},
                 {3, 8, QStringLiteral("其他信息")},
                 {5, 8, QString()},
                 {5, 14, QStringLiteral("【%】")},
                 {5, 16, QStringLiteral("【Times】")},
                 {5, 17, QStringLiteral("【AH】")},
                 {3, 18, QStringLiteral("记录时间")},
                 {5, 18, QString()}};
    for (const auto& c : cells)
        EXPECT_EQ(page.cellText(c.column, c.row), c.text) << c.column << ',' << c.row;
    // QTableWidget::item takes (row, column), the reverse of cellText; textAlignment() returns an
    // int, hence the cast.
    EXPECT_EQ(g->item(0, 0)->textAlignment(), int(Qt::AlignCenter));

    QTableWidget* d = page.detailGrid();
    EXPECT_EQ(d->objectName(), QStringLiteral("Detailinfo"));
    ASSERT_EQ(d->columnCount(), 3);
    ASSERT_EQ(d->rowCount(), 4);
    EXPECT_GE(d->columnWidth(0), 85);
    EXPECT_GE(d->columnWidth(1), 46);
    EXPECT_GE(d->columnWidth(2), 51);
    // Row 3, column 0 of the detail grid holds the last row caption.
    EXPECT_EQ(d->item(3, 0)->text(), QStringLiteral("最低电压电芯"));
    EXPECT_EQ(d->item(2, 2)->text(), QStringLiteral(" 【节】"));
}

// Balance bit 0 (0x0001) lights Bls1 alone; Bls2 to Bls16 keep the off colour, and the word is
// written in decimal, as "1", to column 4, row 12.
TEST_F(TelemetryPageTest, balanceBitOneLightsOnlyTheFirstLamp) {
    page.showBalance(0x0001);
    EXPECT_EQ(page.lamp("Bls1")->colour(), Q(kLampInfoOn));
    for (int k = 2; k <= 16; ++k)
        EXPECT_EQ(page.lamp("Bls" + std::to_string(k))->colour(), Q(kLampInfoOff)) << k;
    EXPECT_EQ(page.cellText(4, 12), QStringLiteral("1"));
}

// The status words are applied one after another. State 2 lights S_DisStatus (170, 255, 255) and
// leaves S_ChgStatus silver. Alarm bit 0 lights S_Alarm1. Protection 0x40 is bit 6, which lights
// S_Protect7 because lamps count from 1. With protection set, both gauge backs end at (255, 106,
// 106). S_Alarm4 stays OK because its row is hidden.
TEST_F(TelemetryPageTest, dischargingWithProtectionEndsRedOnBothGauges) {
    page.showBattState(2);
    page.showAlarm(0x1);
    page.showBalance(0);
    page.showProtection(0x40);
    page.showFail(0);
    EXPECT_EQ(page.lamp("S_DisStatus")->colour(), QColor(170, 255, 255));
    EXPECT_EQ(page.lamp("S_ChgStatus")->colour(), QColor(192, 192, 192));
    EXPECT_EQ(page.runStateGauge()->backColour(), QColor(255, 106, 106));
    EXPECT_EQ(page.positiveGauge()->backColour(), QColor(255, 106, 106));
    EXPECT_EQ(page.lamp("S_Alarm1")->colour(), Q(kLampAlarm));
    EXPECT_EQ(page.lamp("S_Protect7")->colour(), Q(kLampFault));
    EXPECT_EQ(page.lamp("S_Alarm4")->colour(), Q(kLampOk));
}

// State 1 is shown first so that state 9 has to reset the lamps. An unknown state turns all four
// state lamps silver, puts the run-state gauge on white and the positive gauge on the palette's
// Light colour, matching the rules' GaugeBack{{}, true}.
TEST_F(TelemetryPageTest, unknownStateTurnsTheTerminalGaugeToThePaletteLight) {
    page.showBattState(1);
    page.showBattState(9);
    EXPECT_EQ(page.runStateGauge()->backColour(), QColor(Qt::white));
    EXPECT_EQ(page.positiveGauge()->backColour(), page.palette().color(QPalette::Light));
    for (const char* name : {"S_ChgStatus", "S_DisStatus", "S_FullStatus", "S_IdleStatus"})
        EXPECT_EQ(page.lamp(name)->colour(), QColor(192, 192, 192)) << name;
}

// The first argument drives the gauge, the bar, the label and cell (4, 14). The fourth is shown in
// cell (4, 17) as 3000000000, above INT_MAX, so a signed conversion would print a negative number.
TEST_F(TelemetryPageTest, socReachesGaugeBarAndLabel) {
    page.showSoc(57, 98, 12, 3000000000u);
    EXPECT_EQ(page.runStateGauge()->progress(), 57);
    EXPECT_EQ(page.socBar()->value(), 57);
    EXPECT_EQ(page.socLabel()->text(), QStringLiteral("SOC-57%"));
    EXPECT_EQ(page.cellText(4, 14), QStringLiteral("57"));
    EXPECT_EQ(page.cellText(4, 17), QStringLiteral("3000000000"));
    // A module reporting more than 100 % still moves the bars to their end.
    page.showSoc(130, 0, 0, 0);
    EXPECT_EQ(page.runStateGauge()->progress(), 100);
    EXPECT_EQ(page.socBar()->value(), 100);
    EXPECT_EQ(page.socLabel()->text(), QStringLiteral("SOC-130%"));
}

// The four result values fill column 1, rows 0 to 3. Rows 2 and 3 get a "第" prefix before the cell
// number.
TEST_F(TelemetryPageTest, cellStatisticsFillTheDetailGrid) {
    page.showCellStatistics(CellStatisticsResult{3301, 12, 7, 15});
    EXPECT_EQ(page.detailGrid()->item(0, 1)->text(), QStringLiteral("3301"));
    EXPECT_EQ(page.detailGrid()->item(1, 1)->text(), QStringLiteral("12"));
    EXPECT_EQ(page.detailGrid()->item(2, 1)->text(), QStringLiteral("第7"));
    EXPECT_EQ(page.detailGrid()->item(3, 1)->text(), QStringLiteral("第15"));
}

}  // namespace
}  // namespace qor::telemetry
