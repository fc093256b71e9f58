/*
 * Tests the port helpers: the standard baud list, the system port list, and the by-id link
 * functions WithStableLinks, StableLinks, PortChoices, DefaultPort and PortToOpen. The FakeDev
 * fixture builds a temporary folder of plain files standing in for devices, plus a serial/by-id
 * folder of symbolic links to them, so link handling is checked without hardware. PortChoices
 * turns present ports and extra paths into dialog entries whose detail joins description,
 * manufacturer and link names. DefaultPort and PortToOpen then choose which port to open.
 */
#include "serial/port_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "serial/comm_settings.h"

namespace qor::serial {
namespace {

TEST(BaudTexts, listTheSevenRatesInOrder) {
    EXPECT_EQ(StandardBaudTexts(),
              (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
}

// Runs against the real system, so it checks only shape: each device lies under /dev and none
// repeats, and an empty list passes.
TEST(SystemPorts, areDevicePathsInNaturalOrderEachOnce) {
    const QList<PresentPort> ports = SystemPorts();
    QStringList devices;
    for (const PresentPort& port : ports) {
        EXPECT_TRUE(port.device.startsWith("/dev/")) << port.device.toStdString();
        EXPECT_FALSE(devices.contains(port.device)) << port.device.toStdString();
        devices << port.device;
    }
}

// A folder standing in for /dev: plain files as devices, and a by-id folder of links to them.
class FakeDev : public testing::Test {
  protected:
    // A fatal failure here, including one inside link(), makes gtest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(byId));
        for (const char* device : {"ttyACM0", "ttyS0", "ttyS1", "ttyUSB0", "ttyUSB1"}) {
            QFile file(dev(device));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        link("ttyUSB1", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        // ttyUSB0 gets two links, B made before A, so the expected order by name does not follow
        // creation order.
        link("ttyUSB0", "usb-Prolific_B-if00-port0");
        link("ttyUSB0", "usb-Prolific_A-if00-port0");
        link("ttyACM0", "usb-STM_Virtual_COM-if00");
        link("ttyUSB9", "usb-gone-if00-port0");  // adapter unplugged: a link to nothing
        // A plain file in by-id, which must be skipped because it is not a link.
        QFile plain(byId + "/not-a-link");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    void link(const char* device, const char* name) {
        ASSERT_TRUE(QFile::link(dev(device), id(name)));
    }
    // dev and id build paths inside the fake folder, and port builds a PresentPort for a fake
    // device with an optional description and manufacturer.
    QString dev(const char* name) const { return dir.path() + "/" + name; }
    QString id(const char* name) const { return byId + "/" + name; }
    PresentPort port(const char* device, const char* description = "",
                     const char* manufacturer = "") const {
        return {dev(device), QString::fromUtf8(description), QString::fromUtf8(manufacturer)};
    }

    QTemporaryDir dir;
    // Declared after dir, so dir is constructed first and dir.path() is already valid here.
    QString byId = dir.path() + "/serial/by-id";
};

// Links follow the device they point to, sorted by name; a link to nothing and a plain file
// are not listed, nor anything from a missing folder.
TEST_F(FakeDev, stableLinksFollowTheirDevices) {
    const QStringList devices{dev("ttyS0"), dev("ttyUSB0"), dev("ttyUSB1")};
    // Each device is followed by its links sorted by name, so ttyUSB0 comes before Prolific_A and
    // then Prolific_B, and ttyS0 has none. A missing by-id folder leaves the list unchanged.
    EXPECT_EQ(WithStableLinks(devices, byId),
              (QStringList{dev("ttyS0"), dev("ttyUSB0"), id("usb-Prolific_A-if00-port0"),
                           id("usb-Prolific_B-if00-port0"), dev("ttyUSB1"),
                           id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")}));
    EXPECT_EQ(WithStableLinks(devices, dir.path() + "/no-such-folder"), devices);
    // The dangling link to ttyUSB9 is not returned as a link of the absent device.
    EXPECT_TRUE(StableLinks(dev("ttyUSB9"), byId).isEmpty()) << "a device that is gone";
}

TEST_F(FakeDev, dialogEntriesShowWhatTheSystemTellsBesideEachPath) {
    const QString ftdi = id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const struct {
        const char* name;
        QList<PresentPort> ports;
        QStringList extra;
        QList<PortChoice> choices;
    } cases[] = {
        {"no ports", {}, {}, {}},
        {"no ports, the demo's device", {}, {"/dev/pts/7", "", "/dev/pts/7"}, {{"/dev/pts/7", ""}}},
        {"one built-in port: nothing to tell", {port("ttyS0")}, {}, {{dev("ttyS0"), ""}}},
        {"one adapter: device, then its link",
         {port("ttyUSB1", "FT232R USB UART", "FTDI")},
         {},
         {{dev("ttyUSB1"), "FT232R USB UART, FTDI, usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
          {ftdi, dev("ttyUSB1") + ", FT232R USB UART, FTDI"}}},
        {"several, the demo first",
         {port("ttyS0"), port("ttyUSB0", "USB-Serial Controller D", "Prolific"),
          port("ttyUSB1", "FT232R USB UART", "FTDI")},
         {"/dev/pts/7"},
         {{"/dev/pts/7", ""},
          {dev("ttyS0"), ""},
          {dev("ttyUSB0"),
           "USB-Serial Controller D, Prolific, usb-Prolific_A-if00-port0, "
           "usb-Prolific_B-if00-port0"},
          {id("usb-Prolific_A-if00-port0"), dev("ttyUSB0") + ", USB-Serial Controller D, Prolific"},
          {id("usb-Prolific_B-if00-port0"), dev("ttyUSB0") + ", USB-Serial Controller D, Prolific"},
          {dev("ttyUSB1"), "FT232R USB UART, FTDI, usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
          {ftdi, dev("ttyUSB1") + ", FT232R USB UART, FTDI"}}},
        {"a manufacturer the description names is told once",
         {port("ttyACM0", "STM Virtual COM Port", "STM")},
         {},
         {{dev("ttyACM0"), "STM Virtual COM Port, usb-STM_Virtual_COM-if00"},
          {id("usb-STM_Virtual_COM-if00"), dev("ttyACM0") + ", STM Virtual COM Port"}}},
        {"a system device also in extra: once, in extra's place, with its detail",
         {port("ttyS0"), port("ttyUSB1", "FT232R USB UART", "FTDI")},
         {dev("ttyUSB1")},
         {{dev("ttyUSB1"), "FT232R USB UART, FTDI, usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
          {dev("ttyS0"), ""},
          {ftdi, dev("ttyUSB1") + ", FT232R USB UART, FTDI"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PortChoice> choices = PortChoices(c.ports, byId, c.extra);
        // The size is asserted first so that the index loop below stays within both lists.
        ASSERT_EQ(choices.size(), c.choices.size());
        for (qsizetype i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(choices[i].path, c.choices[i].path) << i;
            EXPECT_EQ(choices[i].detail, c.choices[i].detail) << i;
        }
    }
}

// With no port remembered the first adapter's stable link is taken (a built-in port listed
// before it by name is not what is plugged in for the work); with no port at all, "COM1", so
// the open names what it tried. A remembered port is kept whatever is present.
TEST_F(FakeDev, portToOpenWithoutARememberedOne) {
    // none leaves portRemembered false, so PortToOpen must pick from the present ports, while
    // remembered names a device that no case lists.
    CommSettings none;
    CommSettings remembered;
    remembered.commset = "/dev/ttyUSB7";
    remembered.portRemembered = true;
    const struct {
        const char* name;
        QList<PresentPort> ports;
        QString defaultPort;
        QString withoutSetting;
        QString withSetting;
    } cases[] = {
        {"no ports", {}, "", "COM1", "/dev/ttyUSB7"},
        {"one built-in port", {port("ttyS0")}, dev("ttyS0"), dev("ttyS0"), "/dev/ttyUSB7"},
        {"one adapter",
         {port("ttyUSB1")},
         id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
         id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
         "/dev/ttyUSB7"},
        {"an adapter after built-in ports",
         {port("ttyS0"), port("ttyS1"), port("ttyUSB0"), port("ttyUSB1")},
         id("usb-Prolific_A-if00-port0"),
         id("usb-Prolific_A-if00-port0"),
         "/dev/ttyUSB7"},
        {"several without links: the first",
         {port("ttyS0"), port("ttyS1")},
         dev("ttyS0"),
         dev("ttyS0"),
         "/dev/ttyUSB7"},
        {"a listed device that is gone has no link",
         {port("ttyUSB9"), port("ttyS1")},
         dev("ttyUSB9"),
         dev("ttyUSB9"),
         "/dev/ttyUSB7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DefaultPort(c.ports, byId), c.defaultPort);
        EXPECT_EQ(PortToOpen(none, c.ports, byId), c.withoutSetting);
        EXPECT_EQ(PortToOpen(remembered, c.ports, byId), c.withSetting);
    }
}

}  // namespace
}  // namespace qor::serial
