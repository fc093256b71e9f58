// The parameters feature on a test host: the 0x95 answer from any bus address, the defaults of
// the edition from BMSAdjust.ini, clearing, the read refused before login, and a .bms save
// stopped by a cell that is no integer.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>

#include "bms/calibration_files.h"
#include "bms/parameter_block.h"
#include "bms/parameter_feature.h"
#include "bms/parameter_page.h"
#include "common/data_paths.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "support/test_host.h"

namespace qor::test {
namespace {

class ParametersTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install(&bms::MakeParametersFeature);
        host.startUp();
    }
    QString full(int row, int column) const {
        const QTableWidgetItem* item = host.control<QTableWidget>("SG_TBMS")->item(row, column);
        return item ? item->text() : QString();
    }
    QString group(const char* grid, int row) const {
        const QTableWidgetItem* item = host.control<QTableWidget>(grid)->item(row, 1);
        return item ? item->text() : QString();
    }
    void receive(const Bytes& frame) { host.receive(frame); }
    void trigger(const char* name) { host.control<QAction>(name)->trigger(); }

    TestHost host;
    ScriptedPrompts& prompts = host.scriptedPrompts();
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
        trigger("PM_ClearBMS");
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
    trigger("PM_LoadBMS");
    for (int row = 0; row < 24; ++row) {
        EXPECT_EQ(full(row, 1), "3000") << row;
        EXPECT_EQ(full(row, 4), "3000") << row;
    }
    WriteBytes(common::BmsAdjustIniPath(),
               "[3UPara]\r\nNum1=3650\r\nNum48=-5\r\n[BMSPara]\r\nNum1=3400\r\n");
    const struct {
        qint32 edition;
        const char* first;
        const char* last;
    } cases[] = {{widgets::kEditionStandard3U, "3650", "-5"},
                 {widgets::kEditionDiscrete, "3400", "3000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        host.setEdition(c.edition);
        trigger("PM_LoadBMS");
        EXPECT_EQ(full(0, 1), c.first);
        EXPECT_EQ(full(23, 4), c.last);
        EXPECT_EQ(group("SG_Highbvset", 0), "3000");
    }
    trigger("PM_ClearBMS");
    EXPECT_EQ(full(0, 1), "");
    EXPECT_EQ(group("SG_Highbvset", 0), "");
}

TEST_F(ParametersTest, readBeforeLoginIsRefusedAndSendsNothing) {
    host.session().portOpened();
    host.control<QPushButton>("B_ReadBMS")->click();
    EXPECT_TRUE(host.written.empty());
    EXPECT_EQ(host.statusText().trimmed(), "尚未注册，请先注册后通讯...");
    host.session().state.LoggedIn = true;
    host.control<QPushButton>("B_ReadBMS")->click();
    ASSERT_EQ(host.written.size(), 1u);
    Bytes command(protocol::kCommandFrameSize);
    protocol::BuildCommand(command, 0, 0x15);
    EXPECT_EQ(host.written[0], command) << "the 8-byte command 0x15 to the selected address";
}

TEST_F(ParametersTest, aCellThatIsNoIntegerStopsTheSaveBeforeTheFileIsOpened) {
    trigger("PM_LoadBMS");
    host.control<QTableWidget>("SG_TBMS")->item(3, 4)->setText("abc");
    const QString file = FreshQDir("bms") + "/set.bms";
    prompts.fileAnswers.push_back(file);
    host.saveFiles(host.page("TS_TBMS"));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"'abc' is not a valid integer value"});
    EXPECT_FALSE(QFile::exists(file));

    // A file that cannot be written (a folder stands in its place) gives the failure text.
    host.control<QTableWidget>("SG_TBMS")->item(3, 4)->setText("7");
    prompts.fileAnswers.push_back(FreshQDir("bms-folder"));
    host.saveFiles(host.page("TS_TBMS"));
    EXPECT_EQ(host.statusText().trimmed(), "保存BMS参数出错! Is a directory");

    // A disk that fills during the save (a 40-byte file size limit, SIGXFSZ ignored): the
    // failure text with the system's reason, and the old file stays whole.
    const QString old = FreshQDir("bms-full") + "/old.bms";
    WriteBytes(old, "the good set\r\n");
    prompts.fileAnswers.push_back(old);
    {
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        const rlimit lowered{40, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
        host.saveFiles(host.page("TS_TBMS"));
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    EXPECT_EQ(host.statusText().trimmed(), "保存BMS参数出错! File too large");
    EXPECT_EQ(ReadBytes(old), "the good set\r\n");
}

// "与文件对比..." on every grid: the values last read against a .bms file; the cells that
// differ are marked in the full grid and in their group grid until the next read.
TEST_F(ParametersTest, compareMarksTheCellsThatDifferFromTheFileUntilTheNextRead) {
    auto* page = static_cast<bms::ParameterPage*>(host.page("TS_TBMS"));
    QAction* compare = host.control<QAction>("PM_CompareBMS");
    for (const char* grid : {"SG_TBMS", "SG_Highbvset", "SG_Lowtempset"})
        EXPECT_TRUE(host.control<QTableWidget>(grid)->actions().contains(compare)) << grid;
    compare->trigger();
    EXPECT_FALSE(host.statusSuccess()) << "nothing was read yet";
    EXPECT_TRUE(prompts.texts(ScriptedPrompts::Kind::OpenFile).isEmpty());

    receive(ParameterAnswer(0));
    bms::ParameterValues file{};
    file[0] = 50000;
    file[12] = 65535;
    file[29] = -80000;
    file[40] = -20;
    file[47] = -1;
    file[4] = 58000;   // P5, also in SG_Highbvset row 0
    file[29] = -7000;  // P30, also in SG_Overcurrset row 1
    const QString path = FreshQDir("bms-compare") + "/set.bms";
    WriteBytes(path, QByteArray::fromStdString(bms::EncodeBmsFile(file)));
    prompts.fileAnswers.push_back(path);
    compare->trigger();
    EXPECT_EQ(host.statusText(), "2 项与文件不同");
    EXPECT_FALSE(host.statusSuccess());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::OpenFile), QStringList{"Compare BMS"});
    for (std::size_t i = 0; i < bms::kParameterCount; ++i)
        EXPECT_EQ(page->isMarked(i), i == 4 || i == 29) << "P" << i + 1;
    const auto marked = [this](const char* grid, int row) {
        return host.control<QTableWidget>(grid)->item(row, 1)->background().style() != Qt::NoBrush;
    };
    EXPECT_TRUE(marked("SG_Highbvset", 0));
    EXPECT_FALSE(marked("SG_Highbvset", 1));
    EXPECT_TRUE(marked("SG_Overcurrset", 1));
    EXPECT_EQ(full(4, 1), "0") << "the cells keep the module's values";

    // Loading the defaults keeps the marks; the next read answer takes them off.
    trigger("PM_LoadBMS");
    EXPECT_TRUE(page->isMarked(4));
    receive(ParameterAnswer(0));
    EXPECT_FALSE(page->isMarked(4));
    EXPECT_FALSE(marked("SG_Overcurrset", 1));

    const QString broken = FreshQDir("bms-broken") + "/broken.bms";
    WriteBytes(broken, "1\t2\t3\r\n");
    prompts.fileAnswers.push_back(broken);
    compare->trigger();
    EXPECT_FALSE(host.statusSuccess());
    EXPECT_TRUE(host.statusText().contains("broken.bms")) << host.statusText().toStdString();
}

}  // namespace
}  // namespace qor::test
