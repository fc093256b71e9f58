// The parameter read end to end: the real window, the real serial component and the virtual
// module, whose 48 parameters land in the grids of the page "遥调".
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "bms/parameter_block.h"
#include "module_window_fixture.h"

namespace qor::test {
namespace {

class ParametersE2eTest : public ModuleWindowFixture {};

TEST_F(ParametersE2eTest, readingTheParametersFillsTheGridsWithTheModulesValues) {
    bms::ParameterValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 3000 + static_cast<int>(i);
    values[29] = -80000;  // a discharge current
    values[12] = 65535;   // a cell voltage at its top
    values[40] = -20;     // a temperature below zero
    module->withState([&](sim::ModuleState& state) { state.parameters = values; });

    click("TB_COMSwitch");
    click("TB_LOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
    auto* full = window->findChild<QTableWidget*>("SG_TBMS");
    QTest::mouseClick(window->findChild<QPushButton*>("B_ReadBMS"), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return full->item(5, 4)->text() == "-80000"; }, kAnswerWaitMs));
    EXPECT_EQ(statusText(), "    查询BMS成功！");
    for (const bms::BmsParameter& p : bms::kBmsParameterSet)
        EXPECT_EQ(full->item(p.full.row, p.full.column)->text(),
                  QString::number(values[p.number - 1]))
            << int{p.number};
    EXPECT_EQ(window->findChild<QTableWidget*>("SG_Highcvset")->item(0, 1)->text(), "65535");
    EXPECT_EQ(window->findChild<QTableWidget*>("SG_Lowtempset")->item(2, 1)->text(), "-20");
}

}  // namespace
}  // namespace qor::test
