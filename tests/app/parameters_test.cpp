// The parameters feature in the real window: the 0x95 answer from any bus address, the
// defaults of the edition from BMSAdjust.ini, clearing, and the read refused before login.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "bms/parameter_block.h"
#include "common/data_paths.h"
#include "support/frames.h"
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
    void receive(const Bytes& frame) { window->session().ReceiveData(frame.data(), frame.size()); }
};

// The 140 bytes after the status byte, little-endian at their offsets.
Bytes ParameterAnswer(std::uint8_t address) {
    Bytes payload(1 + bms::kParameterBlockSize, 0);  // status 0, then the block
    auto put = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        std::size_t at = offset - 7;
        for (const std::uint8_t b : bytes) payload[at++] = b;
    };
    put(8, {0x50, 0xC3, 0x00, 0x00});    // parameter 1: 50000
    put(56, {0xFF, 0xFF});               // parameter 13, a cell voltage: 65535
    put(108, {0x80, 0xC7, 0xFE, 0xFF});  // parameter 30: -80000
    put(132, {0xEC, 0xFF});              // parameter 41: -20
    put(146, {0xFF, 0xFF});              // parameter 48, a temperature: -1
    return ResponseFrame(address, 0x95, payload);
}

TEST_F(ParametersTest, anAnswerFromAnyAddressFillsTheGrids) {
    for (const std::uint8_t address : {std::uint8_t{0}, std::uint8_t{5}}) {
        SCOPED_TRACE(address);
        window->findChild<QAction*>("PM_ClearBMS")->trigger();
        receive(ParameterAnswer(address));
        EXPECT_EQ(full(0, 1), "50000");
        EXPECT_EQ(full(12, 1), "65535");
        EXPECT_EQ(group("SG_Highcvset", 0), "65535");
        EXPECT_EQ(full(5, 4), "-80000");
        EXPECT_EQ(group("SG_Overcurrset", 1), "-80000");
        EXPECT_EQ(full(16, 4), "-20");
        EXPECT_EQ(group("SG_Lowtempset", 2), "-20");
        EXPECT_EQ(full(23, 4), "-1");
        EXPECT_EQ(full(1, 1), "0");
    }
}

TEST_F(ParametersTest, defaultsComeFromTheEditionsSectionOr3000) {
    window->findChild<QAction*>("PM_LoadBMS")->trigger();
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(full(row, 1), "3000") << row;
        EXPECT_EQ(full(row, 4), "3000") << row;
    }
    WriteBytes(common::BmsAdjustIniPath(),
               "[3UPara]\r\nNum1=3650\r\nNum48=-5\r\n[BMSPara]\r\nNum1=3400\r\n");
    const struct {
        const char* item;
        const char* first;
        const char* last;
    } cases[] = {{"CustomItem2", "3650", "-5"}, {"CustomItem3", "3400", "3000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        window->findChild<QAction*>(c.item)->trigger();
        window->findChild<QAction*>("PM_LoadBMS")->trigger();
        EXPECT_EQ(full(0, 1), c.first);
        EXPECT_EQ(full(23, 4), c.last);
        EXPECT_EQ(group("SG_Highbvset", 0), "3000");
    }
    window->findChild<QAction*>("PM_ClearBMS")->trigger();
    EXPECT_EQ(full(0, 1), "");
    EXPECT_EQ(group("SG_Highbvset", 0), "");
}

TEST_F(ParametersTest, readBeforeLoginIsRefusedAndSendsNothing) {
    window->session().portOpened();
    std::vector<Bytes> written;
    window->session().setWriter(
        [&](std::span<const std::uint8_t> b) { written.emplace_back(b.begin(), b.end()); });
    window->findChild<QPushButton*>("B_ReadBMS")->click();
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(statusText().trimmed(), "尚未注册，请先注册后通讯...");
    window->session().state.LoggedIn = true;
    window->findChild<QPushButton*>("B_ReadBMS")->click();
    ASSERT_EQ(written.size(), 1u);
    Bytes command(protocol::kCommandFrameSize);
    protocol::BuildCommand(command, 0, 0x15);
    EXPECT_EQ(written[0], command) << "the 8-byte command 0x15 to the selected address";
}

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

    window->pageControl()->setCurrentWidget(window->page("TS_TBMS"));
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

TEST_F(ParametersTest, aCellThatIsNoIntegerStopsTheSaveBeforeTheFileIsOpened) {
    window->findChild<QAction*>("PM_LoadBMS")->trigger();
    window->findChild<QTableWidget*>("SG_TBMS")->item(3, 4)->setText("abc");
    window->pageControl()->setCurrentWidget(window->page("TS_TBMS"));
    const QString file = FreshQDir("bms") + "/set.bms";
    prompts.fileAnswers.push_back(file);
    window->TB_SaveClick();
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"'abc' is not a valid integer value"});
    EXPECT_FALSE(QFile::exists(file));

    // A file that cannot be written (a folder stands in its place) gives the failure text.
    window->findChild<QTableWidget*>("SG_TBMS")->item(3, 4)->setText("7");
    prompts.fileAnswers.push_back(FreshQDir("bms-folder"));
    window->TB_SaveClick();
    EXPECT_EQ(statusText().trimmed(), "保存BMS参数出错!");
}

}  // namespace
}  // namespace qor::test
