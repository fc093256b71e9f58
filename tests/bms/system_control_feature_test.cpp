// The system-control and protection features on a test host: the requests the buttons of the
// page "    系统控制    " send, the login gate and the checks in front of them, the answers it
// shows, the current-limit acknowledgements and the rated-capacity group of the discrete BMS
// edition.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "bms/protection_feature.h"
#include "bms/system_control_feature.h"
#include "protocol/frame.h"
#include "support/frames.h"
#include "support/test_host.h"
#include "widgets/host.h"

namespace qor::test {
namespace {

// Installs the protection and system-control features on one TestHost and opens the port; login
// and the maintenance view are left to each test.
class SystemControlTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install(&bms::MakeProtectionFeature);
        host.install(&bms::MakeSystemControlFeature);
        host.startUp();
        host.session().portOpened();
    }
    // Sets the flag the login gate reads, without a login exchange.
    void login() { host.session().state.LoggedIn = true; }
    // The host applies neither the start-up view nor the maintenance view: the service
    // controls are shown and enabled as the page makes them; only the flag is set.
    void maintenanceOn() { host.setMaintenanceView(true); }
    // Looks a control up by object name and records a test failure when it is missing.
    template <typename T = QWidget>
    T* control(const char* name) const {
        T* w = host.control<T>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    void type(const char* name, const char* text) {
        control<QLineEdit>(name)->setText(QString::fromUtf8(text));
    }
    QString edit(const char* name) const { return control<QLineEdit>(name)->text(); }
    QString cell(const char* grid, int row, int column) const {
        return control<QTableWidget>(grid)->item(row, column)->text();
    }
    // Feeds the bytes straight into the session's receive path, as if they had arrived on the
    // port.
    void receive(const Bytes& frame) { host.session().ReceiveData(frame.data(), frame.size()); }
    // Builds a response frame whose payload is the status byte followed by afterStatus; address 0
    // and status 0 are the defaults, and status 0 is the success case in these tests.
    Bytes answer(std::uint8_t code, Bytes afterStatus, std::uint8_t status = 0,
                 std::uint8_t address = 0) {
        afterStatus.insert(afterStatus.begin(), status);
        return ResponseFrame(address, code, afterStatus);
    }
    // Writes the four texts into column 1 of rows 0 to 3, the value column.
    void fillValueColumn(const char* grid, std::array<const char*, 4> texts) {
        for (int r = 0; r < 4; ++r)
            control<QTableWidget>(grid)->item(r, 1)->setText(texts[static_cast<std::size_t>(r)]);
    }

    TestHost host;
    ScriptedPrompts& prompts = host.scriptedPrompts();
    std::vector<Bytes>& written = host.written;
};

// Allocates the payload size plus 16 bytes, then trims to the length BuildFrame reports, giving
// the exact request the page should write.
Bytes Request(std::uint8_t address, std::uint8_t code, const Bytes& payload = {}) {
    Bytes out(payload.size() + 16);
    out.resize(protocol::BuildFrame(out, address, code, payload));
    return out;
}

// Requests without a payload have the fixed size kCommandFrameSize.
Bytes Command(std::uint8_t address, std::uint8_t code) {
    Bytes out(protocol::kCommandFrameSize);
    protocol::BuildCommand(out, address, code);
    return out;
}

// Each button writes one command frame to the selected address 3 and records its code as
// LastCommandCode.
TEST_F(SystemControlTest, eachFixedButtonSendsItsCommandToTheSelectedAddress) {
    maintenanceOn();
    login();
    host.session().selectAddress(3);
    const struct {
        const char* button;
        std::uint8_t code;
    } cases[] = {
        {"B_Checkdistime", 0x25}, {"Getcap", 0x33},          {"Openchlimit", 0x27},
        {"Closechlimit", 0x28},   {"B_GetHistory", 0x0E},    {"B_OpenChg", 0x0A},
        {"B_CloseChg", 0x0B},     {"B_OpenDis", 0x0C},       {"B_CloseDis", 0x0D},
        {"B_OpenSpeaker", 0x23},  {"B_CloseSpeaker", 0x24},  {"B_GetVer", 0x06},
        {"Sysdate_Get", 0x29},    {"B_ReadSerialNum", 0x10},
    };
    for (const auto& c : cases) {
        written.clear();
        click(c.button);
        ASSERT_EQ(written.size(), 1u) << c.button;
        EXPECT_EQ(written[0], Command(3, c.code)) << c.button;
        EXPECT_EQ(host.session().state.LastCommandCode, c.code) << c.button;
    }
    EXPECT_TRUE(prompts.asked.empty()) << "关闭蜂鸣器 announces nothing before the answer";
}

// Every request of the page passes the login gate first; the rated-capacity write too.
TEST_F(SystemControlTest, beforeLoginNothingIsSent) {
    // The inputs are filled with values the other checks accept, so only the login gate can stop
    // each button.
    maintenanceOn();
    type("Capdis", "150");
    click("Loadvalues");
    click("GetNowDate");
    type("E_WriteSerialNum", "AB12");
    fillValueColumn("SG_Life", {"80", "95", "123", "4567"});
    fillValueColumn("SG_History", {"1", "2", "3", "4"});
    for (const char* button :
         {"Setcap", "B_Setdistime", "SysDate_Set", "B_WriteSerialNum", "B_SetLife", "B_SetHistory",
          "B_OpenChg", "B_CloseSpeaker", "B_GetVer", "B_Checkdistime"}) {
        // Clearing the status first makes each button show the refusal text on its own.
        host.clearStatus();
        click(button);
        EXPECT_TRUE(written.empty()) << button;
        EXPECT_EQ(host.statusText().trimmed(), "尚未注册，请先注册后通讯...") << button;
    }
    EXPECT_TRUE(prompts.asked.empty());
}

// The delay request goes to address 0 even though address 5 is selected.
TEST_F(SystemControlTest, delaysGoToAddressZeroOnlyWhenEveryCheckPasses) {
    maintenanceOn();
    login();
    host.session().selectAddress(5);
    click("Loadvalues");
    EXPECT_EQ(edit("Ch1ctime"), "15000");
    EXPECT_EQ(edit("Dis2ctime"), "400");
    click("B_Setdistime");
    ASSERT_EQ(written.size(), 1u);
    // The payload is four little-endian 16-bit words. Ch1ctime 15000 goes out as 150 (0x96) and
    // Dis2ctime 400 as 4, so these delays travel in hundreds; 0x0258 is 600.
    EXPECT_EQ(written[0], Request(0, 0x26, {0x96, 0x00, 0x03, 0x00, 0x58, 0x02, 0x04, 0x00}));
    EXPECT_EQ(host.session().state.LastCommandCode, 0x26);

    written.clear();
    // 600 is above this delay's 0 to 500 range and is refused with the range message.
    type("Dis2ctime", "600");
    click("B_Setdistime");
    type("Dis2ctime", "400");
    // 50 in Ch2ctime is refused with the message asking for each delay to be edited.
    type("Ch2ctime", "50");
    click("B_Setdistime");
    // A text that is not an integer raises an error rather than a message; none of the three
    // attempts writes anything.
    type("Ch2ctime", "3x");
    click("B_Setdistime");
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Message),
              (QStringList{"2C放电过流保护时间设置范围为 0~500【mS】!",
                           "请对每项延时进行编辑后进行设置!"}));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"'3x' is not a valid integer value"});
}

// The capacity write needs no maintenance view.
TEST_F(SystemControlTest, ratedCapacityInRangeGoesOutInMah) {
    login();
    host.session().selectAddress(2);
    // 99 and 201 fall outside 100 to 200 Ah, and each shows the range message.
    for (const char* refused : {"99", "201"}) {
        type("Capdis", refused);
        click("Setcap");
    }
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Message),
              QStringList(2, "容量修改范围为100AH--200AH，请重新设置!"));
    type("Capdis", "150");
    click("Setcap");
    ASSERT_EQ(written.size(), 1u);
    // 150 Ah goes out as 150000 mAh, which is 0x000249F0 little-endian.
    EXPECT_EQ(written[0], Request(2, 0x32, {0xF0, 0x49, 0x02, 0x00}));
}

// Each counter grid sends its four values as little-endian 32-bit words to address 0.
TEST_F(SystemControlTest, counterGridsSendTheirValueColumn) {
    maintenanceOn();
    login();
    fillValueColumn("SG_Life", {"80", "95", "123", "4567"});
    click("B_SetLife");
    fillValueColumn("SG_History", {"5230", "17", "42", "-1"});
    click("B_SetHistory");
    ASSERT_EQ(written.size(), 2u);
    // 4567 is 0x11D7, hence D7 11.
    EXPECT_EQ(
        written[0],
        Request(0, 0x13, {0x50, 0x00, 0x00, 0x00, 95, 0, 0, 0, 123, 0, 0, 0, 0xD7, 0x11, 0, 0}));
    // 5230 is 0x146E, and -1 becomes FF FF FF FF.
    EXPECT_EQ(
        written[1],
        Request(0, 0x0F, {0x6E, 0x14, 0, 0, 17, 0, 0, 0, 42, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Captions and units stay read-only; only the value column can be edited.
    auto* life = control<QTableWidget>("SG_Life");
    EXPECT_TRUE(life->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(life->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(life->item(3, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(cell("SG_Life", 3, 0), "放电总容量");
    EXPECT_EQ(cell("SG_History", 2, 2), "【Times】");
    written.clear();
    // One empty cell stops the whole write with the parse error.
    fillValueColumn("SG_Life", {"80", "", "123", "4567"});
    click("B_SetLife");
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"'' is not a valid integer value"});
}

// The year is a 16-bit word and every other field is one byte. Month 300 keeps only its low byte,
// 300 - 256 = 44, and is not refused.
TEST_F(SystemControlTest, clockSetTakesTheLowBitsWithoutARangeCheck) {
    login();
    const char* fields[] = {"2015", "300", "1", "9", "14", "5", "30"};
    const char* names[] = {"YearEdit", "MonthEdit", "WeekEdit", "DayEdit",
                           "HourEdit", "MinEdit",   "SecEdit"};
    for (int i = 0; i < 7; ++i) type(names[i], fields[i]);
    click("SysDate_Set");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], Request(0, 0x20, {0xDF, 0x07, 44, 0x01, 0x09, 0x0E, 0x05, 0x1E}));
}

// The text 0 is skipped without a request, so LastCommandCode stays 0.
TEST_F(SystemControlTest, serialNumberWriteSkipsTheTextZero) {
    maintenanceOn();
    login();
    host.session().selectAddress(4);
    type("E_WriteSerialNum", "0");
    click("B_WriteSerialNum");
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(host.session().state.LastCommandCode, 0);
    type("E_WriteSerialNum", "AB12");
    click("B_WriteSerialNum");
    type("E_WriteSerialNum", "");
    click("B_WriteSerialNum");
    // written[0] is the AB12 write and written[1] is the empty one.
    ASSERT_EQ(written.size(), 2u);
    // The serial number travels in a 20-byte field, so an empty text sends 20 zeros.
    Bytes field(20, 0);
    EXPECT_EQ(written[1], Request(4, 0x11, field));
    // AB12 is 41 42 31 32 in ASCII, followed by zero padding.
    field[0] = 0x41, field[1] = 0x42, field[2] = 0x31, field[3] = 0x32;
    EXPECT_EQ(written[0], Request(4, 0x11, field));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(SystemControlTest, answersFillTheirControls) {
    login();  // frames are refused while not logged in
    // Code 0xA5 answers request 0x25; the words 150 and 610 are shown multiplied by 100, as 15000
    // and 61000.
    receive(answer(0xA5, {150, 0, 3, 0, 0x62, 0x02, 4, 0}));
    EXPECT_EQ(host.statusText().trimmed(), "查询过流保护时间成功！");
    EXPECT_EQ(edit("Ch1ctime"), "15000");
    EXPECT_EQ(edit("Dis1ctime"), "61000");
    // 149999 mAh is shown as 149 Ah, truncated rather than rounded.
    receive(answer(0xB3, {0xEF, 0x49, 0x02, 0x00}));  // 149999 mAh
    EXPECT_EQ(edit("Capdis"), "149");
    // Year 0x07DF is 2015, followed by the month, week and day bytes in that order.
    receive(answer(0xA9, {0xDF, 0x07, 0x03, 0x01, 0x09, 0x0E, 0x05, 0x1E}));
    EXPECT_EQ(edit("YearEdit"), "2015");
    EXPECT_EQ(edit("WeekEdit"), "1");
    EXPECT_EQ(edit("SecEdit"), "30");
    // The history answer is four signed words: FF FF FF FF is -1, and exit code 255 gets its text
    // in column 2.
    receive(answer(0x8E, {0xFF, 0xFF, 0xFF, 0xFF, 17, 0, 0, 0, 42, 0, 0, 0, 255, 0, 0, 0}));
    EXPECT_EQ(cell("SG_History", 0, 1), "-1");
    EXPECT_EQ(cell("SG_History", 3, 1), "255");
    EXPECT_EQ(cell("SG_History", 3, 2), "异常");
    EXPECT_EQ(cell("SG_History", 3, 0), "上次退出原因");
    // Code 9 has no text of its own.
    receive(answer(0x8E, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(cell("SG_History", 3, 2), "多重退出/未定义");

    Bytes serial(20, 0);
    serial[0] = 'S', serial[1] = 'N';
    receive(answer(0x90, serial));
    EXPECT_EQ(edit("E_ReadSerialNum"), "SN");
    // Changing the first letter shows whether the second answer was decoded.
    serial[0] = 'X';
    receive(answer(0x90, serial, 0, 3));  // only address 0 reaches the decoder
    EXPECT_EQ(edit("E_ReadSerialNum"), "SN");
}

TEST_F(SystemControlTest, shortVersionAfterALongOneEmptiesTheTexts) {
    login();
    // The first word 0x8001 is shown unsigned as 32769, and 0x07DE, 12, 5 form the compile date
    // 2014.12.05. The hardware text starts at byte 10, and byte 40 holds F.
    Bytes longForm{0x01, 0x80, 2, 0, 3, 0, 0xDE, 0x07, 12, 5};
    longForm.resize(80, 0);
    const char hw[] = "HW-A1";
    std::copy(hw, hw + 5, longForm.begin() + 10);
    longForm[40] = 'F';
    receive(answer(0x86, longForm));
    EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "32769");
    EXPECT_EQ(cell("SG_SoftVersion", 1, 3), "2014.12.05");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 0), "HW-A1");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 1), "F");
    // A 10-byte answer carries no texts, so the text cells left over from the long answer are
    // emptied.
    receive(answer(0x86, {9, 0, 1, 0, 0, 0, 0xDF, 0x07, 10, 31}));
    EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "9");
    EXPECT_EQ(cell("SG_SoftVersion", 1, 3), "2015.10.31");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 0), "");
    EXPECT_EQ(cell("SG_SoftVersion", 3, 1), "");
    // Caption cells are untouched by either answer.
    EXPECT_EQ(cell("SG_SoftVersion", 0, 3), "编译时间");
    EXPECT_EQ(cell("SG_SoftVersion", 2, 1), "功能版本");
}

// The buzzer-off box says what the module did: only a status-0 acknowledgement raises it,
// and it runs no event loop of its own inside the frame's handling.
TEST_F(SystemControlTest, buzzerOffBoxComesWithTheSuccessfulAcknowledgement) {
    // Status 7 gives only the failure text; status 0 raises one box that does not wait, then the
    // success text.
    maintenanceOn();
    login();
    click("B_CloseSpeaker");
    EXPECT_TRUE(prompts.asked.empty());
    receive(answer(0xA4, {}, 7));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(host.statusText().trimmed(), "关闭蜂鸣器失败！操作错误");
    click("B_CloseSpeaker");
    receive(answer(0xA4, {}));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "成功关闭蜂鸣器!");
    EXPECT_EQ(prompts.asked[0].wait, widgets::Wait::No);
    EXPECT_EQ(host.statusText().trimmed(), "关闭蜂鸣器成功！");
}

TEST_F(SystemControlTest, pcTimeFillsTheClockBoxes) {
    // The shown time has whole seconds, so the lower bound drops the milliseconds of before.
    const QDateTime before = QDateTime::currentDateTime();
    click("GetNowDate");
    const QDateTime after = QDateTime::currentDateTime();
    const QDate date(edit("YearEdit").toInt(), edit("MonthEdit").toInt(), edit("DayEdit").toInt());
    const QDateTime shown(
        date, QTime(edit("HourEdit").toInt(), edit("MinEdit").toInt(), edit("SecEdit").toInt()));
    EXPECT_GE(shown, before.addMSecs(-before.time().msec()));
    EXPECT_LE(shown, after);
    // WeekEdit holds Qt's day of the week, Monday 1 to Sunday 7.
    EXPECT_EQ(edit("WeekEdit").toInt(), date.dayOfWeek());
}

// TeGroupBox34 is hidden in the 3U edition and shown in the discrete one.
TEST_F(SystemControlTest, ratedCapacityGroupOnlyInTheDiscreteEdition) {
    host.setEdition(widgets::kEditionStandard3U);
    EXPECT_TRUE(control("TeGroupBox34")->isHidden());
    host.setEdition(widgets::kEditionDiscrete);
    EXPECT_FALSE(control("TeGroupBox34")->isHidden());
}

// The current-limit acknowledgements raise their box without an event loop of their own, so
// the dispatch ends (LastCommandCode back to 0) before the box is answered.
TEST_F(SystemControlTest, currentLimitAcknowledgementBoxDoesNotWait) {
    struct Case {
        std::uint8_t request;
        const char* text;
    };
    for (const Case& c : {Case{0x27, "限流回路开启!"}, Case{0x28, "限流回路关闭!"}}) {
        prompts.asked.clear();
        const std::size_t lines = host.resultLog.size();
        host.session().state.LoggedIn = true;
        // Storing the request code first sets this frame up as the answer to that request.
        host.session().state.LastCommandCode = c.request;
        std::array<std::uint8_t, 16> frame{};
        const std::uint8_t status = 0;
        // The answer code is the request code with bit 7 set, and the single status byte makes a
        // 9-byte frame.
        const std::size_t size = protocol::BuildFrame(frame, 0, c.request | 0x80, {&status, 1});
        ASSERT_EQ(size, 9u);
        host.receive({frame.data(), size});
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].kind, ScriptedPrompts::Kind::Message);
        EXPECT_EQ(prompts.asked[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts.asked[0].wait, widgets::Wait::No);
        // By the time the box has been raised, the dispatch has reset LastCommandCode and logged
        // exactly one result line.
        EXPECT_EQ(host.session().state.LastCommandCode, 0);
        EXPECT_EQ(host.resultLog.size(), lines + 1);
    }
}

}  // namespace
}  // namespace qor::test
