// The real window, the real serial component on a pseudo-terminal and the virtual module on
// the other side at 115200 baud: open, log in and out, close, and the module going away
// while the port is open.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <string>

#include "common/ini_file.h"
#include "module_window_fixture.h"
#include "protocol/codes.h"
#include "protocol/frame.h"
#include "serial/comm_form.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"
#include "widgets/colours.h"
#include "widgets/log_view.h"
#include "widgets/page_scroller.h"

namespace qor::test {
namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class WindowE2eTest : public ModuleWindowFixture {
  protected:
    void openAndLogIn() {
        click("TB_COMSwitch");
        ASSERT_TRUE(window->session().state.PortOpen)
            << prompts.texts(ScriptedPrompts::Kind::Error).join(' ').toStdString();
        click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
    }

    // QOR_SCREENSHOT_DIR set: a picture of the window with that page in front, for a look.
    void savePicture(const char* file, const char* pageName) {
        const QByteArray dir = qgetenv("QOR_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QTabWidget* pages = window->pageControl();
        const int index = widgets::PageIndex(pages, window->page(pageName));
        pages->setTabVisible(index, true);
        pages->setCurrentIndex(index);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(dir) + "/" + file, "PNG"));
    }
};

TEST_F(WindowE2eTest, openLogInLogOutAndClose) {
    click("TB_COMSwitch");
    EXPECT_EQ(statusText(), "    串口打开成功！");
    EXPECT_EQ(button("TB_COMSwitch")->text(), "关闭串口");
    EXPECT_EQ(button("TB_COMSwitch")->property("imageIndex").toInt(), 5);

    click("TB_LOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
    EXPECT_EQ(statusText(), "    注册成功！");
    EXPECT_EQ(statusColour(), QColor(141, 217, 128));
    EXPECT_EQ(button("TB_LOG")->text(), "断开");
    EXPECT_EQ(button("TB_LOG")->property("imageIndex").toInt(), 6);
    const widgets::LogView* log = window->resultLog();
    ASSERT_EQ(log->lineCount(), 1);
    const QTextBlock line = log->document()->firstBlock();
    EXPECT_TRUE(line.text().endsWith("】  注册成功！")) << line.text().toStdString();
    EXPECT_EQ(line.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    savePicture("logged-in.png", "TS_Info");

    click("TB_LOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loggedIn(); }, kAnswerWaitMs));
    EXPECT_EQ(statusText(), "    断开成功！");
    EXPECT_EQ(button("TB_LOG")->text(), "注册");
    EXPECT_EQ(button("TB_LOG")->property("imageIndex").toInt(), 7);

    click("TB_COMSwitch");
    EXPECT_EQ(statusText(), "    串口关闭成功！");
    EXPECT_FALSE(window->comm().isOpen());
    EXPECT_EQ(button("TB_COMSwitch")->text(), "打开串口");
    EXPECT_EQ(button("TB_COMSwitch")->property("imageIndex").toInt(), 4);
    EXPECT_TRUE(prompts.asked.size() <= 2);  // only the two record-file messages of start-up
}

// --trace FILE: every burst the window sends and receives, one line each as the verbs write
// them ("12.345 ms tx 00 55 AA ..."), the times rising from the port's opening; the page's
// "通信数据" box stays empty.
TEST_F(WindowE2eTest, theFrameTraceHoldsEveryFrameSentAndReceived) {
    const QString path = dataDir + "/frames.txt";
    QString error;
    ASSERT_TRUE(window->startTrace(path, &error)) << error.toStdString();
    openAndLogIn();
    click("TB_LOG");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loggedIn(); }, kAnswerWaitMs));
    click("TB_COMSwitch");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    const QRegularExpression form(
        QStringLiteral("^(\\d+\\.\\d{3}) ms (tx|rx) ([0-9A-F]{2}(?: [0-9A-F]{2})*)$"));
    std::vector<std::pair<QString, std::uint8_t>> frames;  // direction, code
    double last = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = form.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_GE(m.captured(1).toDouble(), last) << line.toStdString();
        last = m.captured(1).toDouble();
        const QByteArray bytes = QByteArray::fromHex(m.captured(3).toLatin1());
        ASSERT_GE(bytes.size(), qsizetype(protocol::kHeaderSize)) << line.toStdString();
        const protocol::FrameHeader header =
            protocol::ReadFrameHeader(reinterpret_cast<const std::uint8_t*>(bytes.constData()));
        EXPECT_TRUE(header.wellFormed()) << line.toStdString();
        EXPECT_EQ(header.size(), std::size_t(bytes.size())) << "one frame a burst here";
        frames.emplace_back(m.captured(2), header.code);
    }
    namespace code = protocol::code;
    const std::vector<std::pair<QString, std::uint8_t>> expected = {
        {"tx", code::kLogin},
        {"rx", code::kLoginAck},
        {"tx", code::kLogout},
        {"rx", code::Response(code::kLogout)}};
    EXPECT_EQ(frames, expected);
    EXPECT_TRUE(window->commDataLog()->toPlainText().isEmpty());
}

TEST_F(WindowE2eTest, aTraceThatCannotBeWrittenIsRefused) {
    QString error;
    EXPECT_FALSE(window->startTrace(dataDir, &error)) << "a folder, also for root";
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(WindowE2eTest, closingWithTheToggleLogsOutWithoutSending) {
    openAndLogIn();
    const auto answered = module->counters().requestsAnswered;
    click("TB_COMSwitch");
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(button("TB_LOG")->text(), "注册");
    QTest::qWait(200);
    EXPECT_EQ(module->counters().requestsAnswered, answered);
    EXPECT_EQ(module->counters().requestsRejected, 0u);
}

// Reopening through the dialog keeps the login; the demo's device is not remembered.
TEST_F(WindowE2eTest, reopeningThroughTheDialogKeepsTheLogin) {
    openAndLogIn();
    window->M_SetCOMClick();
    serial::TCommForm* form = window->commForm();
    EXPECT_EQ(form->findChild<QComboBox*>("TECB_ComPort")->itemText(0), window->demoPort());
    EXPECT_EQ(form->portText(), window->demoPort());
    QTest::mouseClick(form->findChild<QPushButton*>("TeEffectButton1"), Qt::LeftButton);
    EXPECT_TRUE(window->session().state.PortOpen);
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(button("TB_LOG")->text(), "断开");
    EXPECT_EQ(statusText(), "    串口打开成功！");
    EXPECT_EQ(
        common::IniFile::readStringFrom(common::ParaSetingIniPath(), u"CommSeting", u"commset"),
        QString());

    click("TB_LOG");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loggedIn(); }, kAnswerWaitMs));
}

TEST_F(WindowE2eTest, moduleGoingAwayClosesThePortAndLogsOut) {
    // The port is reached through a link of this test's own, removed with the module: a
    // freed /dev/pts/N may be handed to another test running in parallel at once.
    const std::filesystem::path link = FreshDir("module-link") / "module";
    std::filesystem::create_symlink(module->devicePath(), link);
    window->comm().setCommName(QString::fromStdString(link.string()));
    openAndLogIn();
    int stopHooks = 0;
    window->addPortLostHook([&] { ++stopHooks; });
    QSignalSpy lost(&window->comm(), &serial::SerialComm::portLost);

    module->stop();
    std::filesystem::remove(link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().state.PortOpen; }, 1000));
    EXPECT_FALSE(window->comm().isOpen());
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(button("TB_COMSwitch")->text(), "打开串口");
    EXPECT_EQ(button("TB_LOG")->text(), "注册");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_GT(statusText().trimmed().size(), 0);
    EXPECT_EQ(stopHooks, 1);

    // No busy loop after the loss: the process stays nearly idle and the loss is told once.
    const double before = ProcessCpuSeconds();
    QTest::qWait(500);
    EXPECT_LT(ProcessCpuSeconds() - before, 0.2);
    EXPECT_EQ(lost.count(), 1);

    // The toggle afterwards tries to open again and reports the missing device.
    click("TB_COMSwitch");
    EXPECT_FALSE(window->session().state.PortOpen);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error).size(), 1);
}

}  // namespace
}  // namespace qor::test
