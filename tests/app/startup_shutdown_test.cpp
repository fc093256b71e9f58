// The start-up sequence (folders, record files, edition, settings, serial-number register)
// and the shut-down sequence (dated logs, the two "0" lines, the register save).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <optional>

#include "common/ini_file.h"
#include "common/text_codec.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "serial/serial_comm.h"
#include "support/test_files.h"
#include "widgets/log_view.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

using Kind = ScriptedPrompts::Kind;

using test::ReadBytes;
using test::WriteBytes;

// The prompts member collects the texts the window raises, by kind, so the cases compare them as
// strings.
class StartupTest : public WindowFixture {};

// With no record files, the two read messages come in start-up order, the start folders are made
// (but not DataAccess) and the reset record is written. The empty Version.dat then gives the
// discrete edition, named 分立式BMS.
TEST_F(StartupTest, emptyFoldersAskTwiceCreateFoldersAndWriteTheResetRecord) {
    app::TMainForm& w = start();
    EXPECT_EQ(prompts.texts(Kind::Message),
              (QStringList{"No paraRecord.dat for read！", "No Version.dat for read！"}));
    for (const QString& folder : common::StartFolderNames())
        EXPECT_TRUE(QDir(dataDir).exists(folder)) << folder.toStdString();
    EXPECT_FALSE(QDir(dataDir).exists("DataAccess"));

    QByteArray expected(264, '\0');
    expected[256] = 1;
    expected[260] = 1;
    EXPECT_EQ(ReadBytes(recordDir + "/ParaRecord.dat"), expected);
    EXPECT_TRUE(QFile::exists(recordDir + "/Version.dat"));
    EXPECT_EQ(QFileInfo(recordDir + "/Version.dat").size(), 0);
    EXPECT_EQ(w.Edition(), app::kEditionDiscrete);
    EXPECT_EQ(w.findChild<QLabel*>("Version1")->text(), "分立式BMS");
}

// A 300-byte ParaRecord.dat is read without a message, then its first 264 bytes are replaced by
// the reset record while the 36 bytes past it keep their 0x7f.
TEST_F(StartupTest, oldSelectionInParaRecordIsReplacedWithoutAMessage) {
    WriteBytes(recordDir + "/ParaRecord.dat", QByteArray(300, '\x7f'));
    start();
    EXPECT_EQ(prompts.texts(Kind::Message), (QStringList{"No Version.dat for read！"}));
    const QByteArray bytes = ReadBytes(recordDir + "/ParaRecord.dat");
    ASSERT_EQ(bytes.size(), 300);  // written without truncation
    EXPECT_EQ(bytes.left(256), QByteArray(256, '\0'));
    EXPECT_EQ(bytes.mid(256, 8), QByteArray::fromHex("0100000001000000"));
    EXPECT_EQ(bytes.mid(264), QByteArray(36, '\x7f'));
}

// Version.dat byte 0 chooses the edition, its name, the rated-capacity group and the
// calibration pre-fill; a value that is neither edition does neither.
TEST_F(StartupTest, versionFileChoosesTheEdition) {
    // prefill and groupHidden are optional so the unknown edition can expect no hook call;
    // value_or(false) then expects its group left visible.
    struct Case {
        QByteArray version;
        int edition;
        const char* name;
        std::optional<int> prefill;
        std::optional<bool> groupHidden;
    };
    // Only byte 0 counts, so 00 01 gives edition 0. Edition 1 pre-fills with 1 and hides the
    // group, edition 0 pre-fills with 0 and leaves it shown, and 7 gets no name and no pre-fill.
    const Case cases[] = {
        {QByteArray("\x01", 1), 1, "标准3U", 1, true},
        {QByteArray("\x00\x01", 2), 0, "分立式BMS", 0, false},
        {QByteArray("\x07", 1), 7, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The window is rebuilt and the recorded prompts cleared for each case, so each case sees
        // only its own start-up.
        window.reset();
        prompts.asked.clear();
        WriteBytes(recordDir + "/Version.dat", c.version);
        // make() builds the window without starting it, so the group and the hook are in place
        // before start() reads Version.dat and acts on the edition.
        app::TMainForm& w = make();
        // Stands in as the rated-capacity group, under TS_Monitor with the name TeGroupBox34; it
        // is made visible so that hiding it shows up.
        auto* group = new QGroupBox(w.page("TS_Monitor"));
        group->setObjectName("TeGroupBox34");
        group->setVisible(true);
        std::optional<int> prefilled;
        w.addEditionHook([&](qint32 edition) { prefilled = edition; });
        w.start();
        EXPECT_EQ(w.Edition(), c.edition);
        EXPECT_EQ(w.findChild<QLabel*>("Version1")->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(prefilled, c.prefill) << c.edition;
        const bool expectHidden = c.groupHidden.value_or(false);
        EXPECT_EQ(group->isHidden(), expectHidden) << c.edition;
        // Every case writes a Version.dat, so its read message must not appear.
        EXPECT_FALSE(prompts.texts(Kind::Message).contains("No Version.dat for read！"));
    }
}

TEST_F(StartupTest, portSettingsComeFromTheDataFolder) {
    struct Case {
        QByteArray ini;
        const char* demoPort;
        const char* port;
        int baud;
    };
    // Without a remembered port, the one chosen among this machine's ports (which the port
    // controller's tests decide over fake ports).
    const QString present = serial::PortToOpen({}, serial::SystemPorts(),
                                               QString::fromLatin1(serial::kStableLinkFolder));
    // Kept alive outside the Case rows so their char pointers stay valid for the whole loop.
    const QByteArray presentUtf8 = present.toUtf8();
    // With no file, the chosen present port is used at 9600, and a baudrate alone keeps that port.
    // Section and key names match in any case, and an unreadable baudrate falls back to 9600. A
    // demo port wins over the remembered one.
    const Case cases[] = {
        {"", "", presentUtf8.constData(), 9600},
        {"[CommSeting]\r\nbaudrate=19200\r\n", "", presentUtf8.constData(), 19200},
        {"[CommSeting]\r\ncommset=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\r\n"
         "baudrate=115200\r\n",
         "", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", 115200},
        {"[commseting]\nCOMMSET=/dev/ttyUSB3\nbaudrate=abc\n", "", "/dev/ttyUSB3", 9600},
        {"[CommSeting]\r\ncommset=/dev/ttyUSB0\r\n", "/dev/pts/77", "/dev/pts/77", 9600},
    };
    for (const Case& c : cases) {
        window.reset();
        // Removed first so a case with an empty ini really has none, rather than the file a
        // previous case wrote.
        QFile::remove(common::ParaSetingIniPath());
        if (!c.ini.isEmpty()) WriteBytes(common::ParaSetingIniPath(), c.ini);
        app::MainFormOptions options;
        options.demoPort = QString::fromUtf8(c.demoPort);
        app::TMainForm& w = start(options);
        EXPECT_EQ(w.comm().commName(), QString::fromUtf8(c.port));
        EXPECT_EQ(w.comm().baudRate(), c.baud);
        // Reading the settings only names the port and its speed; start-up leaves it closed.
        EXPECT_FALSE(w.session().state.PortOpen);
        EXPECT_FALSE(w.comm().isOpen());
    }
}

class ShutdownTest : public WindowFixture {};

// close() saves the result log and the ext log to files found through infoFile, in GBK with CRLF
// line ends; the result file ends with an empty line after its last entry.
TEST_F(ShutdownTest, closeSavesTheLogsIntoDatedFiles) {
    app::TMainForm& w = start();
    w.AddResultLine("注册成功！", true);
    w.close();

    const QString info = common::FromGbk(ReadBytes(infoFile(common::kResultLogSuffix)));
    EXPECT_TRUE(info.contains("】  注册成功！\r\n")) << info.toStdString();
    EXPECT_TRUE(info.endsWith("\r\n\r\n"));

    const QString ext = common::FromGbk(ReadBytes(infoFile(common::kExtLogSuffix)));
    const QStringList lines = ext.split("\r\n");
    ASSERT_EQ(lines.size(), 4) << ext.toStdString();  // two lines, the save's line end, ""
    // Each 0 line holds only a time, hh:mm:ss in full-width brackets, then two blanks and 0.
    const QRegularExpression zeroLine("^【\\d\\d:\\d\\d:\\d\\d】  0$");
    EXPECT_TRUE(zeroLine.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(zeroLine.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].isEmpty());

    // This close writes neither the comm-data log nor the result spill file.
    EXPECT_FALSE(QFile::exists(infoFile(common::kCommDataLogSuffix)));
    EXPECT_FALSE(QFile::exists(infoFile(common::kResultSpillSuffix)));
    // The views are not cleared at shut-down.
    EXPECT_EQ(w.resultLog()->lineCount(), 1);
    EXPECT_EQ(w.extLog()->lineCount(), 2);
}

// The ext log file is appended to, not replaced, so two start-and-close rounds leave four 0 lines.
TEST_F(ShutdownTest, everyShutdownAppendsTwoMoreZeroLines) {
    start().close();
    window.reset();
    start().close();
    const QString ext = common::FromGbk(ReadBytes(infoFile(common::kExtLogSuffix)));
    EXPECT_EQ(ext.count("】  0\r\n"), 4);
}

// The register goes back with all 64 keys; values are cut to 29 characters and keys above
// TotalNum come back empty.
TEST_F(ShutdownTest, serialNumberListIsWrittenBack) {
    // 35 characters long, so the cut to 29 is visible.
    const QString long35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
    struct Case {
        QByteArray ini;
        int total;
        QStringList firstValues;  // Num1.. as expected afterwards
    };
    // With no SequenceNum section, TotalNum comes back as 1 with empty values. TotalNum 3 keeps
    // Num1 to Num3, with Num1 cut to 29, and empties Num4 and Num5. TotalNum 99 comes back as 64.
    const Case cases[] = {
        {"[CommSeting]\r\nbaudrate=9600\r\n", 1, {"", ""}},
        {"[SequenceNum]\r\nTotalNum=3\r\nNum1=" + long35.toUtf8() +
             "\r\nNum2=b\r\nNum3=c\r\nNum4=d\r\nNum5=e\r\n",
         3,
         {long35.left(29), "b", "c", "", ""}},
        {"[SequenceNum]\r\nTotalNum=99\r\nNum1=x\r\n", 64, {"x", ""}},
    };
    for (const Case& c : cases) {
        window.reset();
        WriteBytes(common::ParaSetingIniPath(), c.ini);
        start().close();
        common::IniFile ini(common::ParaSetingIniPath());
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readInteger(u"SequenceNum", u"TotalNum", -1), c.total);
        for (int i = 1; i <= 64; ++i)
            EXPECT_TRUE(ini.hasKey(u"SequenceNum", QStringLiteral("Num%1").arg(i))) << i;
        for (int i = 0; i < c.firstValues.size(); ++i)
            EXPECT_EQ(ini.readString(u"SequenceNum", QStringLiteral("Num%1").arg(i + 1)),
                      c.firstValues[i])
                << c.total << " Num" << i + 1;
        // Num64 must be present with an empty value; the "?" default would show if it were
        // missing.
        EXPECT_EQ(ini.readString(u"SequenceNum", u"Num64", "?"), "");
    }
}

// The settings cannot be written (a folder stands where the file belongs): after the window
// is gone a status line would not be seen, so the failure is told in a box.
TEST_F(ShutdownTest, settingsThatCannotBeWrittenAreReportedInABox) {
    // A folder named ParaSeting.ini stands where the settings file belongs, so writing it fails.
    ASSERT_TRUE(QDir(dataDir).mkpath("ParaSeting.ini"));
    app::TMainForm& w = start();
    // Start-up may already have raised errors, so only the one FormClose adds is checked.
    const int errorsBefore = prompts.texts(Kind::Error).size();
    w.FormClose();
    const QStringList errors = prompts.texts(Kind::Error);
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    EXPECT_TRUE(errors.back().startsWith(QStringLiteral("设置文件写入失败：")))
        << errors.back().toStdString();
    EXPECT_TRUE(errors.back().contains(common::ParaSetingIniPath())) << errors.back().toStdString();
}

// close() followed by an explicit FormClose runs the close hooks only once, and the port ends up
// closed.
TEST_F(ShutdownTest, closeStopsThePortAndRunsTheCloseHooksOnce) {
    app::TMainForm& w = start();
    int hooks = 0;
    w.addCloseHook([&] { ++hooks; });
    w.close();
    w.FormClose();
    EXPECT_EQ(hooks, 1);
    EXPECT_FALSE(w.comm().isOpen());
}

}  // namespace
}  // namespace qor::test
