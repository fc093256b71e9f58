// The parameters feature in the real window: .bms files through the tool bar while its page
// is in front (the feature alone: tests/bms/parameters_feature_test.cpp).
#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QTableWidget>

#include "support/test_files.h"
#include "widgets/colours.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

class ParametersTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
    }
    QString full(int row, int column) const {
        const QTableWidgetItem* item =
            window->findChild<QTableWidget*>("SG_TBMS")->item(row, column);
        return item ? item->text() : QString();
    }
    QString group(const char* grid, int row) const {
        const QTableWidgetItem* item = window->findChild<QTableWidget*>(grid)->item(row, 1);
        return item ? item->text() : QString();
    }
};

// A .bms line of `count` values sign * 1, sign * 2, ...
QByteArray BmsLine(int count, int sign = 1) {
    QByteArray line;
    for (int v = 1; v <= count; ++v) line += QByteArray::number(sign * v) + '\t';
    return line + "\r\n";
}

// TB_Save and TB_Load act on .bms files while this page is in front, and not elsewhere.
TEST_F(ParametersTest, bmsFilesAreSavedAndLoadedWhileThePageIsInFront) {
    const QString dir = FreshQDir("bms");
    const QString file = dir + "/set.bms";
    window->findChild<QAction*>("PM_LoadBMS")->trigger();  // 3000 everywhere

    prompts.fileAnswers.push_back(file);
    window->TB_SaveClick();  // the telemetry page is in front: nothing happens
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::SaveFile).isEmpty());

    window->showPage(window->page("TS_TBMS"));
    window->TB_SaveClick();
    EXPECT_EQ(statusText().trimmed(), "保存BMS参数成功!");
    QByteArray expected;
    for (int i = 0; i < 48; ++i) expected += "3000\t";
    EXPECT_EQ(ReadBytes(file), expected + "\r\n");

    // A load fills SG_TBMS only; the group grids keep what they showed.
    WriteBytes(file, BmsLine(48, -1));
    prompts.fileAnswers.push_back(file);
    window->TB_LoadClick();
    EXPECT_EQ(statusText().trimmed(), "导入BMS参数成功。");
    EXPECT_EQ(full(0, 1), "-1");
    EXPECT_EQ(full(23, 4), "-48");
    EXPECT_EQ(group("SG_Highbvset", 0), "3000");

    // 47 values: the load fails and nothing changes.
    WriteBytes(file, BmsLine(47));
    prompts.fileAnswers.push_back(file);
    window->TB_LoadClick();
    EXPECT_EQ(statusText().trimmed(), "导入BMS参数失败！");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_EQ(full(0, 1), "-1");
}

}  // namespace
}  // namespace qor::test
