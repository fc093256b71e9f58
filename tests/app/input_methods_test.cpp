// Every button and box of the real window does the same whatever presses or toggles it: a
// mouse click, the Space key, or the accessibility interface's toggle and press actions (the
// toggle action changes the tick without a click, so a handler that waits for the click never
// hears of it).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <ostream>
#include <vector>

#include "support/frames.h"
#include "widgets/page_scroller.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

enum class Method { Mouse, SpaceKey, AccessibleToggle, AccessiblePress };

const char* MethodName(Method m) {
    switch (m) {
        case Method::Mouse:
            return "mouse click";
        case Method::SpaceKey:
            return "Space key";
        case Method::AccessibleToggle:
            return "accessible toggle";
        case Method::AccessiblePress:
            return "accessible press";
    }
    return "?";
}

// What one action left behind, as a user and the module see it.
struct Effect {
    bool ticked = false;
    bool timerRuns = false;
    bool lockedControlDisabled = false;
    QString status;
    std::size_t framesSent = 0;

    bool operator==(const Effect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Effect& e) {
    return out << "{ticked " << e.ticked << ", timer " << e.timerRuns << ", lock "
               << e.lockedControlDisabled << ", status \"" << e.status.toStdString()
               << "\", frames " << e.framesSent << "}";
}

struct Case {
    const char* control;
    bool loggedIn;
    // The timer that runs while the box is ticked, and a control its run disables; none for
    // a push button.
    const char* timer;
    const char* locked;
    // The effect of the first action and, for a box that started, of the second one.
    Effect first;
    std::vector<Effect> second;
};

const QString kNotLoggedIn = QStringLiteral("    尚未注册，请先注册后通讯...");
const QString kAdcNotConnected = QStringLiteral("    尚未连接，无法自动查询！");

class InputMethodsTest : public WindowFixture {
  protected:
    void build(bool loggedIn) {
        window.reset();
        start();
        window->show();
        window->session().portOpened();
        window->session().state.LoggedIn = loggedIn;
        window->session().setWriter(
            [this](std::span<const std::uint8_t> b) { written.emplace_back(b.begin(), b.end()); });
        written.clear();
        window->statusLine()->clear();
    }

    // Performs the action like its input method does, and lets a delayed click land.
    void act(QAbstractButton* b, Method m) {
        switch (m) {
            case Method::Mouse:
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            case Method::SpaceKey:
                // A keyboard user reaches the control with Tab first.
                ASSERT_TRUE(b->focusPolicy() & Qt::TabFocus) << "not reachable by keyboard";
                b->setFocus();
                QTest::keyClick(b, Qt::Key_Space);
                break;
            case Method::AccessibleToggle:
            case Method::AccessiblePress: {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
                ASSERT_NE(iface, nullptr);
                QAccessibleActionInterface* actions = iface->actionInterface();
                ASSERT_NE(actions, nullptr);
                const QString name = m == Method::AccessibleToggle
                                         ? QAccessibleActionInterface::toggleAction()
                                         : QAccessibleActionInterface::pressAction();
                // A box lists only its toggle action and a button only its press action, but
                // a client may ask for either by name.
                const QString listed = b->isCheckable() ? QAccessibleActionInterface::toggleAction()
                                                        : QAccessibleActionInterface::pressAction();
                EXPECT_TRUE(actions->actionNames().contains(listed));
                actions->doAction(name);
                break;
            }
        }
        // The press action clicks after a short delay.
        ASSERT_TRUE(QTest::qWaitFor([b] { return !b->isDown(); }, 2000));
        QCoreApplication::processEvents();
    }

    Effect effect(const Case& c) {
        Effect e;
        if (auto* b = window->findChild<QAbstractButton*>(c.control)) e.ticked = b->isChecked();
        if (c.timer) e.timerRuns = window->findChild<QTimer*>(c.timer)->isActive();
        if (c.locked) e.lockedControlDisabled = !window->findChild<QWidget*>(c.locked)->isEnabled();
        e.status = statusText();
        e.framesSent = written.size();
        return e;
    }

    std::vector<Bytes> written;
};

TEST_F(InputMethodsTest, everyInputMethodHasTheEffectOfAClick) {
    const Effect autoQueryRuns{true, true, true, QString(), 0};
    const Effect adcReadRuns{true, true, true, QString(), 0};
    const Effect stopped{};
    const Case cases[] = {
        // Refused before login: the tick goes back and nothing runs.
        {"CB_AutoQuery", false, "Timer1", "B_Query", {false, false, false, kNotLoggedIn, 0}, {}},
        {"CB_AutoQuery", true, "Timer1", "B_Query", autoQueryRuns, {stopped}},
        {"CB_AutoReadADC",
         false,
         "Timer2",
         "B_ReadADC",
         {false, false, false, kAdcNotConnected, 0},
         {}},
        {"CB_AutoReadADC", true, "Timer2", "B_ReadADC", adcReadRuns, {stopped}},
        // Push buttons: one request each.
        {"B_Query", true, nullptr, nullptr, {false, false, false, QString(), 1}, {}},
        {"B_ReadADC", true, nullptr, nullptr, {false, false, false, QString(), 1}, {}},
        {"TB_LOG", false, nullptr, nullptr, {false, false, false, QString(), 1}, {}},
        // The trend page's follow box starts ticked: off, then on again, sending nothing.
        {"CB_TrendFollow",
         false,
         nullptr,
         nullptr,
         {false, false, false, QString(), 0},
         {{true, false, false, QString(), 0}}},
    };
    for (const Case& c : cases) {
        for (const Method m :
             {Method::Mouse, Method::SpaceKey, Method::AccessibleToggle, Method::AccessiblePress}) {
            SCOPED_TRACE(testing::Message() << c.control << (c.loggedIn ? ", logged in" : "")
                                            << ", " << MethodName(m));
            build(c.loggedIn);
            auto* b = window->findChild<QAbstractButton*>(c.control);
            ASSERT_NE(b, nullptr);
            if (!b->isCheckable() && m == Method::AccessibleToggle) {
                // A button without a tick offers no toggle action.
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
                EXPECT_FALSE(iface->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::toggleAction()));
                continue;
            }
            ASSERT_TRUE(b->isEnabled());
            // The page that holds the control in front, as a user would have it.
            auto* pages = window->findChild<QTabWidget*>("PC_All");
            for (int i = 0; i < pages->count(); ++i)
                if (widgets::PageAt(pages, i)->isAncestorOf(b)) pages->setCurrentIndex(i);
            act(b, m);
            EXPECT_EQ(effect(c), c.first);
            for (const Effect& next : c.second) {
                act(b, m);
                EXPECT_EQ(effect(c), next);
            }
        }
    }
}

// A tick set by code takes the same path as one set by a user: the box never shows a tick
// while nothing runs, and unticking it by code stops the run.
TEST_F(InputMethodsTest, aTickSetByCodeStartsAndStopsLikeAUserTick) {
    const struct {
        const char* box;
        const char* timer;
    } boxes[] = {{"CB_AutoQuery", "Timer1"}, {"CB_AutoReadADC", "Timer2"}};
    for (const auto& [name, timerName] : boxes) {
        SCOPED_TRACE(name);
        build(false);
        auto* box = window->findChild<QCheckBox*>(name);
        auto* timer = window->findChild<QTimer*>(timerName);
        box->setChecked(true);
        EXPECT_FALSE(box->isChecked()) << "refused before login";
        EXPECT_FALSE(timer->isActive());

        window->session().state.LoggedIn = true;
        box->setChecked(true);
        EXPECT_TRUE(timer->isActive());
        box->setChecked(false);
        EXPECT_FALSE(timer->isActive());
        EXPECT_TRUE(window->findChild<QWidget*>("B_Query")->isEnabled());
    }
}

// The grids a user types values into are reached from the keyboard and take typed values:
// the arrow keys move to a value cell, typing edits it, Enter keeps the value.
TEST_F(InputMethodsTest, editableGridsTakeValuesTypedOnTheKeyboard) {
    build(false);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* grid;
        std::vector<Qt::Key> moves;
        int row;
        int column;
    } cases[] = {
        {"SG_Highbvset", {Qt::Key_Right}, 0, 1},
        {"SG_TBMS", {Qt::Key_Down, Qt::Key_Right}, 1, 1},
        {"SG_VKB", {Qt::Key_Down, Qt::Key_Right}, 1, 1},
    };
    auto* pages = window->findChild<QTabWidget*>("PC_All");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        auto* grid = window->findChild<QTableWidget*>(c.grid);
        ASSERT_NE(grid, nullptr);
        for (int i = 0; i < pages->count(); ++i)
            if (widgets::PageAt(pages, i)->isAncestorOf(grid)) {
                pages->setTabVisible(i, true);
                pages->setCurrentIndex(i);
            }
        ASSERT_TRUE(grid->focusPolicy() & Qt::TabFocus) << "not reachable by keyboard";
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(0, 0);
        for (const Qt::Key key : c.moves) QTest::keyClick(grid, key);
        ASSERT_EQ(grid->currentRow(), c.row);
        ASSERT_EQ(grid->currentColumn(), c.column);
        // The first key opens the editor with that key; the rest go to the editor.
        QTest::keyClick(grid, '4');
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid);
        QTest::keyClicks(editor, "321");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the value is kept once the editor closes
        EXPECT_EQ(grid->item(c.row, c.column)->text(), "4321");
    }
}

// Every box of the window that keeps a tick is covered by the table above: a new one added
// to a page must act on its state change too, and be added there.
TEST_F(InputMethodsTest, theTableCoversEveryCheckableControlThatIsShown) {
    build(false);
    QStringList checkable;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        // Qt's own parts (qt_...) and the hidden auto-save box, which has no effect, aside.
        if (b->isCheckable() && !b->objectName().startsWith("qt_") &&
            b->objectName() != "CB_AutoSaveClear")
            checkable << b->objectName();
    checkable.sort();
    EXPECT_EQ(checkable.join(' ').toStdString(), "CB_AutoQuery CB_AutoReadADC CB_TrendFollow");
}

// The Space key presses a button only when Tab can bring the focus to it.
TEST_F(InputMethodsTest, everyButtonIsReachedWithTab) {
    build(false);
    QStringList unreachable;
    int buttons = 0;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->objectName().isEmpty() || b->objectName().startsWith("qt_")) continue;
        ++buttons;
        if (!(b->focusPolicy() & Qt::TabFocus)) unreachable << b->objectName();
    }
    EXPECT_GT(buttons, 50);
    EXPECT_EQ(unreachable.join(' ').toStdString(), "");
}

}  // namespace
}  // namespace qor::test
