// The window's controls, the about box, the port toggle and dialog without a device, and the
// login refusal.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "common/ini_file.h"
#include "editions/about_box.h"
#include "serial/comm_form.h"
#include "serial/serial_comm.h"
#include "widgets/colours.h"
#include "widgets/control_names.h"
#include "widgets/log_view.h"
#include "widgets/named_controls.h"
#include "widgets/page_scroller.h"
#include "widgets/prompts.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

using Kind = ScriptedPrompts::Kind;

// Adds nothing to the fixture. Each test calls start() itself, some after steps of their own such
// as configuring the application or choosing options.
class MainWindowTest : public WindowFixture {};

// Captions are the tool's own texts: no application display name is set, which Qt would
// append to every window's caption.
TEST_F(MainWindowTest, captionsAreExactlyTheToolsTexts) {
    // Configured before the window exists, so the title starts as the application's default.
    // Building the window and its about box replaces that title.
    app::ConfigureApplication();
    EXPECT_EQ(widgets::ApplicationTitle(), QStringLiteral("QOR电源管理上位机："));
    app::TMainForm& w = start();
    // Equal names show that no separate display name is set, so Qt appends nothing to captions.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(widgets::ApplicationTitle(), QStringLiteral("QOR电池管理 测试版上位机V1.0.2"))
        << "the about box makes its caption the title of the plain boxes";
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QOR电池管理 测试版上位机V1.0.2"));
    EXPECT_EQ(w.commForm()->windowTitle(), QStringLiteral("串口设置"));
}

TEST_F(MainWindowTest, menuItemsCarryTheirCaptions) {
    app::TMainForm& w = start();
    // Each row pairs an objectName with its expected caption. The literals are UTF-8 and are
    // converted with fromUtf8.
    struct Row {
        const char* name;
        const char* caption;
    };
    const Row rows[] = {
        {"M_Exit", "退出程序(&X)"},  {"M_SetCOM", "参数设置(&S)"},
        {"CustomItem2", "标准3U"},   {"CustomItem3", "分立式BMS"},
        {"M_Help", "关于(&A)...  "}, {"M_ConvertEdition", "切换版本(&C)"},
    };
    // ASSERT stops at the first missing action, since the caption check would otherwise
    // dereference null.
    for (const Row& row : rows) {
        auto* action = w.findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption)) << row.name;
    }
    QStringList menus;
    // Top-level menus are compared in order, leading and trailing spaces included.
    for (QAction* a : w.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"文件选项(&F)", "串口设置(&S)", "    版本选择(&E)",
                                  "    关于程序(&A)    "}));
}

TEST_F(MainWindowTest, toolBarButtonsCarryCaptionsHintsAndImages) {
    app::TMainForm& w = start();
    struct Row {
        const char* name;
        const char* caption;
    };
    const Row rows[] = {{"TB_Save", "保存数据"},
                        {"TB_Load", "导入数据"},
                        {"TB_Exit", "退出系统"},
                        {"TB_COMSwitch", "打开串口"},
                        {"TB_LOG", "注册"}};
    // Every button must carry its caption, an icon and a tooltip, and must not be hidden. Only
    // TB_COMSwitch's tooltip text is checked exactly.
    for (const Row& row : rows) {
        auto* button = w.findChild<QToolButton*>(QString::fromLatin1(row.name));
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(row.caption)) << row.name;
        EXPECT_FALSE(button->icon().isNull()) << row.name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << row.name;
        EXPECT_FALSE(button->isHidden()) << row.name;
    }
    EXPECT_EQ(w.findChild<QToolButton*>("TB_COMSwitch")->toolTip(), "打开/关闭串口");
}

TEST_F(MainWindowTest, startupViewShowsTheUserPages) {
    app::TMainForm& w = start();
    QTabWidget* pages = w.pageControl();
    struct Row {
        const char* name;
        const char* caption;
        bool shown;
    };
    const Row rows[] = {
        {"TS_TSBS", "   遥测    ", true},
        {"TS_TBMS", "遥调", true},
        {"TS_AutoQuery", "    自动查询    ", true},
        {"TS_Trend", "    曲线图显示   ", true},
        {"TS_HisAlarm", "历史告警", true},
        {"TS_AutoTSBSData", "自动保存TSBS数据", true},
        {"TS_Adjust", "    校准模块    ", false},
        {"TS_Monitor", "    系统控制    ", false},
        {"TS_Info", "通信信息", false},
        {"TS_TADC", "    ADC参数    ", false},
    };
    // The table lists every tab in order, so the counts must match before rows[i] is indexed.
    ASSERT_EQ(pages->count(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < pages->count(); ++i) {
        EXPECT_EQ(widgets::PageAt(pages, i)->objectName(), QString::fromLatin1(rows[i].name));
        EXPECT_EQ(pages->tabText(i), QString::fromUtf8(rows[i].caption)) << rows[i].name;
        // Hidden tabs keep their index. The last four exist but are not visible at start-up.
        EXPECT_EQ(pages->isTabVisible(i), rows[i].shown) << rows[i].name;
    }
    // At start-up the address box and the second scrolling label are hidden. So is the status
    // line, until a message is shown.
    EXPECT_TRUE(w.findChild<QWidget*>("CB_ModuleAddr")->isHidden());
    EXPECT_TRUE(w.findChild<QWidget*>("TeScrollingLabel2")->isHidden());
    EXPECT_TRUE(w.statusLine()->isHidden());
    EXPECT_EQ(w.windowTitle(), "QOR电池管理 测试版上位机V1.0.2");
}

TEST_F(MainWindowTest, logsSitInTheirGroupsAndTheExtPageIsNeverAPage) {
    app::TMainForm& w = start();
    // page() looks up a tab page by its objectName.
    QWidget* info = w.page("TS_Info");
    ASSERT_NE(info, nullptr);
    auto* recv = info->findChild<QGroupBox*>("GB_RecvData");
    ASSERT_NE(recv, nullptr);
    EXPECT_EQ(recv->title(), "提示信息");
    EXPECT_EQ(recv->findChild<widgets::LogView*>("RE_Info"), w.resultLog());
    // The comm data log's direct parent must be a group box with the expected title.
    auto* comm = w.commDataLog()->parentWidget();
    ASSERT_NE(qobject_cast<QGroupBox*>(comm), nullptr);
    EXPECT_EQ(qobject_cast<QGroupBox*>(comm)->title(), "通信数据");
    EXPECT_TRUE(w.resultLog()->isReadOnly());
    EXPECT_EQ(w.resultLog()->saveAction()->objectName(), "PM_SaveInfo");
    EXPECT_EQ(w.resultLog()->saveAction()->text(), "保存并清空    ");
    EXPECT_EQ(w.commDataLog()->saveAction()->objectName(), "PM_SaveCommData");

    // TS_ExtComm exists as a hidden widget holding the ext log, but page() does not find it
    // because it is not among the tabs.
    EXPECT_EQ(w.page("TS_ExtComm"), nullptr);
    auto* ext = w.findChild<QWidget*>("TS_ExtComm");
    ASSERT_NE(ext, nullptr);
    EXPECT_TRUE(ext->isHidden());
    EXPECT_EQ(ext->findChild<widgets::LogView*>("RE_ExtInfo"), w.extLog());
}

TEST_F(MainWindowTest, addressListHoldsTheSixtyFourBusAddresses) {
    app::TMainForm& w = start();
    auto* addresses = w.findChild<QComboBox*>("CB_ModuleAddr");
    // 64 entries with texts 0 to 63, so an entry's index equals its bus address.
    ASSERT_EQ(addresses->count(), 64);
    EXPECT_EQ(addresses->itemText(0), "0");
    EXPECT_EQ(addresses->itemText(63), "63");
    // Changing the selection updates the session state at once, with no further call.
    addresses->setCurrentIndex(17);
    EXPECT_EQ(w.session().state.SelectedAddress, 17);
}

TEST_F(MainWindowTest, statusBarHasThreePanelsWithTheNoticeLast) {
    app::TMainForm& w = start();
    QStatusBar* bar = w.statusBar();
    EXPECT_EQ(bar->objectName(), "StatusBar1");
    // Panels are found by name prefix, and their order is the order findChildren returns.
    const QList<QLabel*> panels =
        bar->findChildren<QLabel*>(QRegularExpression("^StatusBar1_Panel"));
    ASSERT_EQ(panels.size(), 3);
    // The first two panels have fixed widths of 450 and 200 and start empty. Only the third
    // carries a notice.
    EXPECT_EQ(panels[0]->width(), 450);
    EXPECT_EQ(panels[1]->width(), 200);
    EXPECT_TRUE(panels[0]->text().isEmpty());
    EXPECT_TRUE(panels[1]->text().isEmpty());
    EXPECT_FALSE(panels[2]->text().isEmpty());
}

TEST_F(MainWindowTest, aboutBoxShowsTheProductRowsAndClosesWithOk) {
    app::TMainForm& w = start();
    // The about box exists before it is ever shown, with its size and frameless flag already set.
    editions::TAboutBox* box = w.aboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "关于程序");
    EXPECT_EQ(box->size(), QSize(370, 208));
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    struct Row {
        const char* name;
        const char* text;
    };
    const Row rows[] = {
        {"L_NameCaption", "名    称："},    {"ProductName", "QOR电池管理 测试版上位机"},
        {"L_VersionCaption", "版    本："}, {"Version", "V1.0.2"},
        {"L_DateCaption", "日    期："},    {"Date", "2014-11-03"},
        {"L_RightsCaption", "版    权："}};
    for (const Row& row : rows) {
        auto* label = box->findChild<QLabel*>(QString::fromLatin1(row.name));
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(row.text)) << row.name;
    }
    // The author caption exists but is hidden.
    EXPECT_TRUE(box->findChild<QLabel*>("L_AuthorCaption")->isHidden());

    // The help item shows the box, and clicking TeEffectButton1 closes it with Accepted.
    w.findChild<QAction*>("M_Help")->trigger();
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->findChild<QPushButton*>("TeEffectButton1"), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QDialog::Accepted);
}

// Names that one feature looks up in another's pages: every name whose feature is built
// must find exactly one control, or the lookup would silently skip it (or act twice).
TEST_F(MainWindowTest, controlNamesOfTheBuiltFeaturesResolveToExactlyOneControl) {
    app::TMainForm& w = start();
    // Owners whose controls this window builds. Names owned by any other feature are skipped,
    // since they would resolve to nothing here.
    const auto built = [](widgets::Owner owner) {
        return owner == widgets::Owner::Frame || owner == widgets::Owner::Telemetry ||
               owner == widgets::Owner::Calibration || owner == widgets::Owner::Parameters ||
               owner == widgets::Owner::Adc || owner == widgets::Owner::SystemControl;
    };
    std::vector<widgets::ControlName> names;
    // add appends whole lists. The single names are pushed one by one below.
    auto add = [&](const auto& list) { names.insert(names.end(), list.begin(), list.end()); };
    add(widgets::kAutoQueryLocked);
    add(widgets::kAdcReadLocked);
    add(widgets::kStartupShown);
    add(widgets::kStartupHidden);
    add(widgets::kStartupEnabled);
    add(widgets::kStartupDisabled);
    add(widgets::kMaintenanceOnShown);
    add(widgets::kMaintenanceOnHidden);
    add(widgets::kMaintenanceOnEnabled);
    add(widgets::kMaintenanceOffShown);
    add(widgets::kMaintenanceOffHidden);
    add(widgets::kMaintenanceOffEnabled);
    add(widgets::kMaintenanceOffDisabled);
    for (const widgets::ControlName& one :
         {widgets::kAutoQueryStopEnables, widgets::kRatedCapacityGroup, widgets::kStandard3UItem,
          widgets::kDiscreteBmsItem, widgets::kConvertEditionItem, widgets::kAutoQueryBox,
          widgets::kAdcReadBox})
        names.push_back(one);
    int checked = 0;
    for (const widgets::ControlName& control : names) {
        if (!built(control.owner)) continue;
        ++checked;
        // Exactly one match is required: zero means a lookup finds nothing, and two means it acts
        // on both.
        EXPECT_EQ(widgets::CountNamed(&w, control.name), 1) << control.name;
    }
    // Guards against the owner filter skipping nearly every name and leaving the loop to check
    // nothing.
    EXPECT_GT(checked, 10) << "the frame's and the telemetry pages' names are checked";
    // Page names are string_views converted with an explicit size, since data() alone carries no
    // length.
    auto pagesExist = [&](const auto& pages) {
        for (const std::string_view page : pages)
            EXPECT_NE(w.page(QString::fromLatin1(page.data(), qsizetype(page.size()))), nullptr)
                << page;
    };
    pagesExist(widgets::kStartupShownPages);
    pagesExist(widgets::kStartupHiddenPages);
    pagesExist(widgets::kMaintenanceOnShownPages);
    pagesExist(widgets::kMaintenanceOffShownPages);
    pagesExist(widgets::kMaintenanceOffHiddenPages);
}

TEST_F(MainWindowTest, loginIsRefusedWhileThePortIsClosed) {
    app::TMainForm& w = start();
    // Clicking the login button while the port is closed.
    QTest::mouseClick(w.findChild<QToolButton*>("TB_LOG"), Qt::LeftButton);
    EXPECT_EQ(statusText(), "    串口未打开...");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_FALSE(w.statusLine()->isHidden());
    // The refusal adds no result line, and the button keeps its caption.
    EXPECT_TRUE(w.resultLog()->isEmpty());
    EXPECT_EQ(w.findChild<QToolButton*>("TB_LOG")->text(), "注册");
}

TEST_F(MainWindowTest, portThatCannotOpenShowsTheSerialErrorNamingThePortAndStaysClosed) {
    app::TMainForm& w = start();
    // A path in the test data folder that does not exist, so the open fails with "No such file or
    // directory".
    const QString device = dataDir + "/no-such-tty";
    w.comm().setCommName(device);
    QTest::mouseClick(w.findChild<QToolButton*>("TB_COMSwitch"), Qt::LeftButton);
    // Exactly one error box, whose text starts with the serial error naming the device.
    const QStringList errors = prompts.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Error opening serial port: " + device +
                                     ": No such file or directory"))
        << errors[0].toStdString();
    // The status line shows the same text with four leading spaces.
    EXPECT_EQ(statusText(), "    " + errors[0]);
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    // The session and the comm both stay closed, and the button still offers to open.
    EXPECT_FALSE(w.session().state.PortOpen);
    EXPECT_FALSE(w.comm().isOpen());
    EXPECT_EQ(w.findChild<QToolButton*>("TB_COMSwitch")->text(), "打开串口");
}

// The dialog stores what it shows before it opens, so a failed open keeps the new settings;
// the demo's pretend device is never remembered.
TEST_F(MainWindowTest, portDialogSavesItsSettingsBeforeOpening) {
    struct Case {
        const char* demoPort;  // "" = no demo
        const char* port;
        const char* baud;
        const char* storedPort;  // expected commset afterwards ("" = absent)
        // The baud rate the comm holds afterwards. "abc" is no number, so the comm keeps 9600
        // while the ini stores the text as typed.
        int appliedBaud;
    };
    // A device that never exists, so every open fails only after the dialog has stored its
    // settings.
    const QString missing = dataDir + "/ttyUSB-missing-device";
    // The third case types the demo device as the port, so commset is not written although the
    // baud rate is.
    const Case cases[] = {
        {"", "@missing", "abc", "@missing", 9600},
        {"", "@missing", "115200", "@missing", 115200},
        {"@missing", "@missing", "19200", "", 19200},
    };
    for (const Case& c : cases) {
        // Maps "@missing" to the missing path and leaves any other text, including "", as it is.
        const auto expand = [&](const char* s) {
            return QString::fromUtf8(s) == "@missing" ? missing : QString::fromUtf8(s);
        };
        prompts.asked.clear();
        // Each case starts from a new window and no settings file, so nothing carries over between
        // cases.
        window.reset();
        QFile::remove(common::ParaSetingIniPath());
        app::MainFormOptions options;
        options.demoPort = expand(c.demoPort);
        app::TMainForm& w = start(options);
        w.M_SetCOMClick();
        serial::TCommForm* form = w.commForm();
        ASSERT_TRUE(form->isVisible());
        auto* portBox = form->findChild<QComboBox*>("TECB_ComPort");
        auto* baudBox = form->findChild<QComboBox*>("TECB_BaudRate");
        if (!options.demoPort.isEmpty()) {
            // With a demo device, the dialog lists it first.
            EXPECT_EQ(portBox->itemText(0), options.demoPort);
        }
        portBox->setEditText(expand(c.port));
        // The baud box is made editable so that text such as "abc" can be entered.
        baudBox->setEditable(true);
        baudBox->setEditText(QString::fromUtf8(c.baud));
        // OK stores the settings and then tries to open, which fails on the missing device.
        QTest::mouseClick(form->findChild<QPushButton*>("TeEffectButton1"), Qt::LeftButton);

        common::IniFile ini(common::ParaSetingIniPath());
        ini.load();
        // An absent commset reads as an empty string, the expected value in the demo case.
        EXPECT_EQ(ini.readString(u"CommSeting", u"commset"), expand(c.storedPort)) << c.baud;
        EXPECT_EQ(ini.readString(u"CommSeting", u"baudrate"), QString::fromUtf8(c.baud));
        EXPECT_EQ(w.comm().baudRate(), c.appliedBaud);
        // In every case, the demo case included, the comm holds the missing path, so the demo
        // device is applied even though it is not remembered.
        EXPECT_EQ(w.comm().commName(), missing);
        // The prompts were cleared at the top of the loop, so exactly one error belongs to this
        // case's open.
        EXPECT_EQ(prompts.texts(Kind::Error).size(), 1);
        EXPECT_FALSE(w.session().state.PortOpen);
    }
}

}  // namespace
}  // namespace qor::test
