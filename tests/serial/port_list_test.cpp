#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "serial/port_list.h"
#include "support/test_dirs.h"

namespace qor::serial {
namespace {

TEST(BaudTexts, listTheSevenRatesInOrder) {
    EXPECT_EQ(StandardBaudTexts(),
              (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
}

TEST(AvailablePortNames, extraEntriesComeFirstOnceAndSystemPortsAreDevicePaths) {
    const QStringList system = AvailablePortNames({});
    for (const QString& name : system) EXPECT_TRUE(name.startsWith("/dev/")) << name.toStdString();

    const QStringList extra{"/dev/pts/77", "/dev/pts/78", "/dev/pts/77", ""};
    const QStringList names = AvailablePortNames(extra);
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"/dev/pts/77", "/dev/pts/78"}));
    EXPECT_EQ(names.mid(2), system);
}

TEST(AvailablePortNames, aSystemPortNamedAsExtraIsListedOnce) {
    const QStringList system = AvailablePortNames({});
    if (system.isEmpty()) GTEST_SKIP() << "no serial ports on this machine";
    const QString last = system.last();
    const QStringList names = AvailablePortNames({last});
    EXPECT_EQ(names.first(), last);
    EXPECT_EQ(names.count(last), 1);
    EXPECT_EQ(names.size(), system.size());
}

// Stable by-id links are listed right after the device they point to; a link to nothing and
// a plain file in the link folder are not listed.
TEST(WithStableLinks, linksFollowTheirDevices) {
    const QString dir = QString::fromStdString(test::FreshDir("ports").string());
    const QString byId = dir + "/by-id";
    ASSERT_TRUE(QDir().mkpath(byId));
    for (const char* device : {"/ttyUSB0", "/ttyUSB1", "/ttyS0"}) {
        QFile file(dir + device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir + "/ttyUSB1", byId + "/usb-FTDI_A-if00-port0"));
    ASSERT_TRUE(QFile::link(dir + "/ttyUSB0", byId + "/usb-Prolific_B-if00-port0"));
    ASSERT_TRUE(QFile::link(dir + "/ttyUSB0", byId + "/usb-Prolific_A-if00-port0"));
    ASSERT_TRUE(QFile::link(dir + "/ttyUSB9", byId + "/usb-gone-if00-port0"));
    QFile plain(byId + "/not-a-link");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));

    const QStringList devices{dir + "/ttyS0", dir + "/ttyUSB0", dir + "/ttyUSB1"};
    EXPECT_EQ(WithStableLinks(devices, byId),
              (QStringList{dir + "/ttyS0", dir + "/ttyUSB0", byId + "/usb-Prolific_A-if00-port0",
                           byId + "/usb-Prolific_B-if00-port0", dir + "/ttyUSB1",
                           byId + "/usb-FTDI_A-if00-port0"}));
    EXPECT_EQ(WithStableLinks(devices, dir + "/no-such-folder"), devices);
}

}  // namespace
}  // namespace qor::serial
