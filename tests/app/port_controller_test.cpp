// The window's port: which port is taken when none is remembered, what an open failure
// tells, and what the port dialog lists and remembers, over a fake set of ports (plain files
// as devices, a folder of stable links to them).
#include "app/port_controller.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/data_paths.h"
#include "common/ini_file.h"
#include "protocol/session.h"
#include "serial/comm_form.h"
#include "serial/port_list.h"
#include "serial/serial_comm.h"
#include "support/scripted_prompts.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

using Kind = ScriptedPrompts::Kind;

class PortControllerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dev.isValid());
        common::SetDataDir(FreshQDir("data"));
        ASSERT_TRUE(QDir().mkpath(byId));
        for (const char* device : {"ttyS0", "ttyUSB0"}) {
            QFile file(devPath(device));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(devPath("ttyUSB0"), ftdiLink));
    }
    void TearDown() override {
        controller.reset();
        common::SetDataDir(QString());
    }

    // A controller whose ports present are `ports` at every look, started up.
    app::PortController& make(const QString& demoPort = {}) {
        controller = std::make_unique<app::PortController>(session, prompts, demoPort);
        controller->setPortSource([this] { return ports; }, byId);
        controller->loadSettings();
        return *controller;
    }
    QString devPath(const char* name) const { return dev.path() + "/" + name; }
    serial::PresentPort port(const char* name, const char* description = "",
                             const char* manufacturer = "") const {
        return {devPath(name), QString::fromUtf8(description), QString::fromUtf8(manufacturer)};
    }
    QString storedPort() const {
        return common::IniFile::readStringFrom(common::ParaSetingIniPath(), u"CommSeting",
                                               u"commset", "(none)");
    }

    QTemporaryDir dev;
    QString byId = dev.path() + "/serial/by-id";
    QString ftdiLink = byId + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    QList<serial::PresentPort> ports;
    protocol::ProtocolSession session;
    ScriptedPrompts prompts;
    std::unique_ptr<app::PortController> controller;
};

TEST_F(PortControllerTest, startUpTakesARememberedPortElseOnePresent) {
    const QString ftdi = ftdiLink;
    const struct {
        const char* name;
        QByteArray ini;
        QList<serial::PresentPort> ports;
        QString demo;
        QString taken;
    } cases[] = {
        {"nothing remembered, nothing present", "", {}, "", "COM1"},
        {"nothing remembered, one built-in port", "", {port("ttyS0")}, "", devPath("ttyS0")},
        {"nothing remembered, an adapter: its stable link",
         "",
         {port("ttyS0"), port("ttyUSB0")},
         "",
         ftdi},
        {"an empty setting is no setting",
         "[CommSeting]\r\ncommset=\r\n",
         {port("ttyS0")},
         "",
         devPath("ttyS0")},
        {"remembered, even when absent",
         "[CommSeting]\r\ncommset=/dev/ttyUSB3\r\n",
         {port("ttyUSB0")},
         "",
         "/dev/ttyUSB3"},
        {"the demo's device", "", {port("ttyUSB0")}, "/dev/pts/77", "/dev/pts/77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(common::ParaSetingIniPath());
        if (!c.ini.isEmpty()) WriteBytes(common::ParaSetingIniPath(), c.ini);
        ports = c.ports;
        EXPECT_EQ(make(c.demo).comm().commName(), c.taken);
        if (c.ini.isEmpty())
            EXPECT_FALSE(QFile::exists(common::ParaSetingIniPath())) << "nothing remembered";
        else
            EXPECT_EQ(ReadBytes(common::ParaSetingIniPath()), c.ini) << "nothing written";
    }
}

// An open failure names what was tried, on the status line and in the error box, and says
// so when no serial port is present at all.
TEST_F(PortControllerTest, openFailureNamesThePortTried) {
    const struct {
        const char* name;
        QList<serial::PresentPort> ports;
        QString text;
    } cases[] = {
        {"no port present",
         {},
         "Error opening serial port: /dev/COM1: No such file or directory "
         "(no serial port found on this computer)"},
        {"an adapter present that is no terminal",
         {port("ttyUSB0")},
         "File handle is not a comm handle: " + ftdiLink + ": Inappropriate ioctl for device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        ports = c.ports;
        app::PortController& pc = make();
        QSignalSpy status(&pc, &app::PortController::status);
        QSignalSpy opened(&pc, &app::PortController::opened);
        pc.toggle();
        EXPECT_EQ(prompts.texts(Kind::Error), QStringList{c.text});
        ASSERT_EQ(status.count(), 1);
        EXPECT_EQ(status[0][0].toBool(), false);
        EXPECT_EQ(status[0][1].toString(), c.text);
        EXPECT_EQ(opened.count(), 0);
        EXPECT_FALSE(session.state.PortOpen);
        EXPECT_FALSE(pc.comm().isOpen());
    }
}

// Without a remembered port, each open takes the port present then: an adapter plugged in
// after start-up is found. A device set on the component, or chosen, stays.
TEST_F(PortControllerTest, anAdapterPluggedInAfterStartUpIsTakenAtTheNextOpen) {
    app::PortController& pc = make();
    EXPECT_EQ(pc.comm().commName(), "COM1");
    ports = {port("ttyUSB0")};
    pc.open();
    EXPECT_EQ(pc.comm().commName(), ftdiLink);
    ASSERT_EQ(prompts.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(prompts.texts(Kind::Error)[0].contains(ftdiLink));

    pc.comm().setCommName("/dev/ttyUSB4");
    ports = {port("ttyS0")};
    pc.open();
    EXPECT_EQ(pc.comm().commName(), "/dev/ttyUSB4");
}

// The dialog lists every port with what the system tells beside it and shows the port that
// will be used; the settings file remembers the chosen entry's path, never the text beside it.
TEST_F(PortControllerTest, dialogListsDescribedPortsAndRemembersTheChosenPath) {
    ports = {port("ttyS0"), port("ttyUSB0", "FT232R USB UART", "FTDI")};
    app::PortController& pc = make();
    QWidget owner;
    serial::TCommForm* form = pc.makeDialog(&owner);
    auto* box = form->findChild<QComboBox*>("TECB_ComPort");
    const struct {
        QString chosen;
        QString stored;
    } cases[] = {{ftdiLink, ftdiLink},
                 {devPath("ttyUSB0"), devPath("ttyUSB0")},
                 {devPath("ttyS0"), devPath("ttyS0")}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        pc.showDialog();
        ASSERT_TRUE(form->isVisible());
        const QAbstractItemModel* model = box->model();
        ASSERT_EQ(model->rowCount(), 3);
        const QStringList expected[] = {
            {devPath("ttyS0"), ""},
            {devPath("ttyUSB0"),
             "FT232R USB UART, FTDI, usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
            {ftdiLink, devPath("ttyUSB0") + ", FT232R USB UART, FTDI"},
        };
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(model->index(row, 0).data().toString(), expected[row][0]) << row;
            EXPECT_EQ(model->index(row, 1).data().toString(), expected[row][1]) << row;
        }
        // First the port taken for want of a remembered one, then the one remembered.
        EXPECT_EQ(form->portText(), first ? ftdiLink : pc.comm().commName());
        first = false;

        box->setCurrentIndex(box->findText(c.chosen));
        QTest::mouseClick(form->findChild<QPushButton*>("TeEffectButton1"), Qt::LeftButton);
        EXPECT_EQ(storedPort(), c.stored);
        EXPECT_EQ(pc.comm().commName(), c.stored);
        ASSERT_FALSE(prompts.texts(Kind::Error).isEmpty());
        EXPECT_TRUE(prompts.texts(Kind::Error).last().contains(c.stored));

        // Once chosen (also when it is the one taken before), the port stays whatever ports
        // come and go, and from the next start on.
        const QList<serial::PresentPort> present = ports;
        ports = {port("ttyS0")};
        pc.open();
        EXPECT_EQ(pc.comm().commName(), c.stored);
        ports = {};
        pc.loadSettings();
        EXPECT_EQ(pc.comm().commName(), c.stored);
        ports = present;
    }
}

}  // namespace
}  // namespace qor::test
