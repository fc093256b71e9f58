// The parameters feature in the real window: the 0x95 answer from any bus address, the
// defaults of the edition from BMSAdjust.ini, clearing, and the read refused before login.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTableWidget>

#include "bms/parameter_block.h"
#include "common/data_paths.h"
#include "support/frames.h"
#include "support/test_files.h"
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

}  // namespace
}  // namespace qor::test
