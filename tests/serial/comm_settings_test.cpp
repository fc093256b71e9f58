/*
 * Reads and writes the CommSeting section of ParaSeting.ini through ReadCommSettings and
 * WriteCommSettings, with each test on a file in a newly made directory. Reading falls back to
 * COM1 and 9600 and flags whether the file itself named a port. Writing stores the baud text
 * exactly as given and keeps other sections.
 */
#include "serial/comm_settings.h"

#include <gtest/gtest.h>

#include <QDir>

#include "common/ini_file.h"
#include "support/test_files.h"

using namespace qor::serial;
using qor::test::ReadBytes;
using qor::test::WriteBytes;

namespace {

class CommSettingsTest : public ::testing::Test {
  protected:
    // Each test gets a path in a freshly made directory, and the file exists only once a test
    // writes it.
    QString path = QDir(qor::test::FreshQDir("comm")).filePath("ParaSeting.ini");
};

TEST_F(CommSettingsTest, missingFileGivesCom1And9600) {
    const CommSettings s = ReadCommSettings(path);
    EXPECT_EQ(s.commset, "COM1");
    EXPECT_EQ(s.baudrate, 9600);
    EXPECT_FALSE(s.portRemembered);
}

// Only a port the file names counts as remembered; otherwise one present is taken.
TEST_F(CommSettingsTest, aPortIsRememberedOnlyWhenTheFileNamesOne) {
    const struct {
        const char* ini;
        const char* commset;
        bool remembered;
    } cases[] = {
        {"[CommSeting]\r\nbaudrate=19200\r\n", "COM1", false},
        {"[CommSeting]\r\ncommset=\r\n", "", false},
        {"[CommSeting]\r\ncommset=  \r\n", "", false},
        {"[SequenceNum]\r\ncommset=/dev/ttyUSB0\r\n", "COM1", false},
        {"[CommSeting]\r\ncommset=COM1\r\n", "COM1", true},
        {"[commseting]\nCOMMSET=/dev/ttyUSB0\n", "/dev/ttyUSB0", true},
    };
    // An empty or blank commset reads as empty rather than COM1, yet is not remembered. A commset
    // in another section is ignored, and section and key names match regardless of case, even with
    // bare LF line endings.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteBytes(path, c.ini);
        const CommSettings s = ReadCommSettings(path);
        EXPECT_EQ(s.commset, QString::fromUtf8(c.commset));
        EXPECT_EQ(s.portRemembered, c.remembered);
    }
}

TEST_F(CommSettingsTest, baudTextIsStoredAsShownAndANonNumberReadsAs9600) {
    // abc is written verbatim on CRLF lines and turns into 9600 only when it is read back.
    ASSERT_TRUE(WriteCommSettings(path, u"COM3", u"abc"));
    EXPECT_EQ(ReadBytes(path), QByteArray("[CommSeting]\r\ncommset=COM3\r\nbaudrate=abc\r\n"));
    EXPECT_EQ(ReadCommSettings(path).baudrate, 9600);

    ASSERT_TRUE(WriteCommSettings(path, u"COM3", u"115200"));
    EXPECT_EQ(ReadCommSettings(path).baudrate, 115200);
}

TEST_F(CommSettingsTest, longDevicePathIsKeptWhole) {
    const QString device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    ASSERT_TRUE(WriteCommSettings(path, device, u"9600"));
    EXPECT_EQ(ReadCommSettings(path).commset, device);
}

TEST_F(CommSettingsTest, writingKeepsTheSerialNumberSection) {
    // The existing lowercase section and key keep their spelling and are rewritten in place, with
    // baudrate appended after them and the SequenceNum section left untouched.
    WriteBytes(path, "[SequenceNum]\r\nTotalNum=2\r\nNum1=A\r\n[commseting]\r\nCOMMSET=COM9\r\n");
    ASSERT_TRUE(WriteCommSettings(path, u"/dev/ttyUSB0", u"19200"));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[SequenceNum]\r\nTotalNum=2\r\nNum1=A\r\n[commseting]\r\n"
                         "COMMSET=/dev/ttyUSB0\r\nbaudrate=19200\r\n"));
}

}  // namespace
