// What assistive technology and the keyboard find in the real window: every control that
// takes input or shows information has a name of its own (in both views, on every page and
// in the dialogs), and Tab walks each page in reading order.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <map>
#include <string>

#include "widgets/gauge.h"
#include "widgets/lamp_widget.h"
#include "widgets/page_scroller.h"
#include "widgets/reading_order.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

const QString kFactoryPassword = QStringLiteral("864209753!qrst");

// Controls a user works with or reads from; Qt's inner parts (a combo box's line edit, a
// grid's header and scroll bars) are named through their owner.
bool IsControl(const QWidget* w) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) return false;
    const QWidget* parent = w->parentWidget();
    if (parent &&
        (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return false;
    // A grid's parts (headers, a frozen first column) belong to the grid.
    for (const QWidget* p = parent; p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QScrollBar*>(w) || qobject_cast<const widgets::LampWidget*>(w) ||
           qobject_cast<const widgets::Gauge*>(w) || qobject_cast<const QTabWidget*>(w);
}

// The caption label that names a control (its buddy), else its accessible name. A combo box
// on Linux gives its current text as its name and its caption as its label.
QString Caption(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) return {};
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        if (qobject_cast<QLabel*>(other->object())) return other->text(QAccessible::Name);
    if (qobject_cast<QComboBox*>(w)) return w->accessibleName();
    return iface->text(QAccessible::Name);
}

// The name a control would get only from the group box around it is not its own.
QString OwnName(QWidget* w) {
    const QString name = Caption(w).trimmed();
    if (const auto* group = qobject_cast<const QGroupBox*>(w->parentWidget());
        group && name == group->title().trimmed() && w->accessibleName().isEmpty())
        return QString();
    return name;
}

class AccessibilityTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pages = window->findChild<QTabWidget*>("PC_All");
        ASSERT_NE(pages, nullptr);
    }
    void maintenanceOn() {
        prompts.inputAnswers.push_back(kFactoryPassword);
        window->findChild<QAction*>("M_ConvertEdition")->trigger();
        ASSERT_TRUE(window->MaintenanceView());
    }
    // The visible controls below `root` without a name of their own.
    QStringList unnamedControls(QWidget* root) {
        QStringList unnamed;
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible() && IsControl(w) && OwnName(w).isEmpty()) unnamed << w->objectName();
        return unnamed;
    }
    // Shows each page of the view in turn and collects what `check` finds on it.
    template <class Check>
    void forEachShownPage(Check check) {
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            SCOPED_TRACE(widgets::PageAt(pages, i)->objectName().toStdString());
            check(widgets::PageAt(pages, i));
        }
    }

    QTabWidget* pages = nullptr;
};

TEST_F(AccessibilityTest, everyControlHasANameOfItsOwnInBothViews) {
    for (const bool maintenance : {false, true}) {
        SCOPED_TRACE(maintenance ? "maintenance view" : "start-up view");
        if (maintenance) maintenanceOn();
        int checked = 0;
        forEachShownPage([&](QWidget* page) {
            EXPECT_EQ(unnamedControls(page).join(' ').toStdString(), "");
            for (QWidget* w : page->findChildren<QWidget*>()) checked += IsControl(w);
        });
        EXPECT_EQ(unnamedControls(window->findChild<QWidget*>("ToolStrip")).join(' ').toStdString(),
                  "");
        EXPECT_GT(checked, 100) << "the walk reached the pages' controls";
    }
    // The dialogs, each while it is open.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(unnamedControls(dialog).join(' ').toStdString(), "");
        dialog->hide();
    }
}

TEST_F(AccessibilityTest, captionsBesideFieldsNameThem) {
    maintenanceOn();
    const struct {
        const char* control;
        const char* page;
        QString name;
    } cases[] = {
        {"CB_AutoQueryInterval", "TS_TSBS", QStringLiteral("周期设置：")},
        {"CB_AutoReadADCInterval", "TS_TADC", QStringLiteral("周期设置：")},
        {"Capdis", "TS_Monitor", QStringLiteral("额定容量：")},
        {"Ch1ctime", "TS_Monitor", QStringLiteral("1C充电过流保护延时：")},
        {"WeekEdit", "TS_Monitor", QStringLiteral("星 期")},
        {"E_TempK", "TS_Adjust", QStringLiteral("温度 K：")},
        {"TECB_BaudRate", "TCommForm", QStringLiteral("波特率：")},
        {"GetHisSetNum", "TGetHisSet", QStringLiteral("获取最近记录条数")},
        // From the table of descriptions.
        {"SG_TSBS", "TS_TSBS", QStringLiteral("遥测数据表")},
        {"RE_Info", "TS_Info", QStringLiteral("提示信息记录")},
        {"Bls7", "TS_TSBS", QStringLiteral("第7节电芯均衡")},
        {"TSBS_BatRunState", "TS_TSBS", QStringLiteral("电池剩余容量")},
        // A lamp takes the caption of its line.
        {"S_ChgStatus", "TS_TSBS", QStringLiteral("充电")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto* dialog = window->findChild<QDialog*>(c.page);
        if (dialog)
            dialog->show();
        else
            window->showPage(window->page(c.page));
        QCoreApplication::processEvents();
        auto* w = window->findChild<QWidget*>(c.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Caption(w).simplified(), c.name);
        if (dialog) dialog->hide();
    }
}

TEST_F(AccessibilityTest, lampsAndGaugesTellTheirState) {
    auto* lamp = window->findChild<widgets::LampWidget*>("S_Alarm1");
    ASSERT_NE(lamp, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(lamp);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Indicator);
    EXPECT_EQ(iface->text(QAccessible::Name), "Pack过压");
    // What the colours mean comes from the hint of the group around the lamp.
    EXPECT_EQ(iface->text(QAccessible::Description), "左列黄灯告警，右列红灯保护");
    const struct {
        QColor colour;
        QString name;
    } colours[] = {{widgets::LampWidget::kUnsetColour, "灰色"},
                   {Qt::red, "红色"},
                   {Qt::yellow, "黄色"},
                   {QColor(0, 255, 0), "绿色"},
                   {QColor(0, 128, 0), "绿色"},
                   {Qt::blue, "蓝色"}};
    for (const auto& [colour, name] : colours) {
        lamp->setColour(colour);
        EXPECT_EQ(iface->text(QAccessible::Value), name) << colour.name().toStdString();
    }

    auto* gauge = window->findChild<widgets::Gauge*>("TSBS_BatRunState");
    ASSERT_NE(gauge, nullptr);
    gauge->setProgress(37);
    QAccessibleInterface* g = QAccessible::queryAccessibleInterface(gauge);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->role(), QAccessible::ProgressBar);
    EXPECT_EQ(g->text(QAccessible::Value), "37%");
    ASSERT_NE(g->valueInterface(), nullptr);
    EXPECT_EQ(g->valueInterface()->currentValue().toInt(), 37);
    EXPECT_EQ(g->valueInterface()->maximumValue().toInt(), 100);
}

// Pages whose reading order is checked by hand: rows of buttons from the top, a caption and
// its field, groups of the grid layout row by row.
const std::map<QString, std::string> kKnownOrders = {
    {"TS_TSBS", "B_Query CB_AutoQueryInterval CB_AutoQuery"},
    // The voltage grid with the buttons under it, beside the taller current grids; then
    // what lies below them all.
    {"TS_Adjust",
     "SG_VKB B_ReadKB B_WriteKB B_SampleV B_CalcVK SG_CKB SG_CKB1 B_SampleC B_CalcCKB E_TempK"},
    {"TS_TADC", "B_ReadADC CB_AutoReadADC CB_AutoReadADCInterval"},
    {"TS_Monitor",
     "Ch1ctime Ch2ctime Dis1ctime Dis2ctime B_Checkdistime Loadvalues B_Setdistime Capdis Getcap "
     "Setcap Openchlimit Closechlimit SG_Life B_SetLife SG_History B_GetHistory B_SetHistory "
     "B_OpenChg B_CloseChg B_OpenDis B_CloseDis B_OpenSpeaker B_CloseSpeaker B_GetVer YearEdit "
     "MonthEdit WeekEdit DayEdit HourEdit MinEdit SecEdit GetNowDate Sysdate_Get SysDate_Set "
     "E_ReadSerialNum B_ReadSerialNum E_WriteSerialNum B_WriteSerialNum"},
};

// Tab from the first control of each page visits every control that takes focus once, in
// reading order, and comes back round.
TEST_F(AccessibilityTest, tabWalksEveryPageInReadingOrder) {
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    maintenanceOn();
    forEachShownPage([&](QWidget* page) {
        QList<QWidget*> expected;
        for (QWidget* w : widgets::ReadingOrder(page))
            if (w->isVisible() && w->isEnabled()) expected << w;
        if (expected.isEmpty()) return;
        expected.first()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            // A combo box's line edit has the focus for its box.
            while (focus && focus->parentWidget() && !expected.contains(focus) &&
                   page->isAncestorOf(focus))
                focus = focus->parentWidget();
            visited << focus;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList visitedNames, expectedNames;
        for (QWidget* w : visited) visitedNames << (w ? w->objectName() : QString("(none)"));
        for (QWidget* w : expected) expectedNames << w->objectName();
        EXPECT_EQ(visitedNames.join(' ').toStdString(), expectedNames.join(' ').toStdString());
        if (const auto it = kKnownOrders.find(page->objectName()); it != kKnownOrders.end()) {
            EXPECT_EQ(visitedNames.join(' ').toStdString(), it->second);
        }
    });
}

}  // namespace
}  // namespace qor::test
