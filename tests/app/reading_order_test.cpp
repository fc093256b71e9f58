// The generic helpers of the window on small pages of their own: the reading order that Tab
// follows, caption labels that name the field beside them, and descriptions that follow the
// language.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "widgets/accessible_names.h"
#include "widgets/lamp_widget.h"
#include "widgets/reading_order.h"

namespace qor::test {
namespace {

template <class W>
W* Place(QWidget* parent, const char* name, QRect geometry) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

std::string Names(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* w : widgets) names << (w ? w->objectName() : QStringLiteral("(none)"));
    return names.join(' ').toStdString();
}

// A form of two rows of fields left, a tall group of two buttons right and a button across
// the bottom, every control made in an order unlike the reading order.
class ReadingOrderTest : public testing::Test {
  protected:
    void SetUp() override {
        page = std::make_unique<QWidget>();
        page->resize(400, 300);
        auto* group = Place<QGroupBox>(page.get(), "group", {200, 10, 180, 200});
        Place<QPushButton>(group, "lower", {10, 120, 80, 25});
        Place<QPushButton>(group, "upper", {10, 30, 80, 25});
        Place<QPushButton>(page.get(), "bottom", {10, 250, 380, 25});
        Place<QLineEdit>(page.get(), "b1", {10, 60, 80, 25});
        auto* combo = Place<QComboBox>(page.get(), "b2", {100, 60, 80, 25});
        combo->setEditable(true);
        Place<QLineEdit>(page.get(), "a2", {100, 10, 80, 25});
        Place<QLineEdit>(page.get(), "a1", {10, 10, 80, 25});
        // Neither a hidden control nor one that takes no focus is a stop.
        Place<QLineEdit>(page.get(), "hidden", {10, 100, 80, 25})->hide();
        auto* grid = Place<QTableWidget>(page.get(), "grid", {10, 140, 170, 60});
        grid->setFocusPolicy(Qt::NoFocus);
    }

    std::unique_ptr<QWidget> page;
};

TEST_F(ReadingOrderTest, rowsTopToBottomEachLeftToRightWithAGroupTakenWhole) {
    EXPECT_EQ(Names(widgets::ReadingOrder(page.get())), "a1 a2 b1 b2 upper lower bottom");
}

TEST_F(ReadingOrderTest, tabFollowsTheReadingOrderOnceTheOrderIsApplied) {
    widgets::FollowLayout(page.get());
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QCoreApplication::processEvents();
    page->findChild<QWidget*>("a1")->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    for (int i = 0; i < 8; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // The editable combo box's line edit holds the focus for its box.
        if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
        visited << focus;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(Names(visited), "a1 a2 b1 b2 upper lower bottom a1");
}

// A caption names the field right after it on its line; a field before its caption (a lamp
// or edit ahead of its text) takes the caption when nothing else did; a unit label after a
// named field names nothing; a caption on another line or far away names nothing.
TEST(CaptionLabels, eachCaptionNamesTheFieldBesideIt) {
    QWidget page;
    const auto label = [&](const char* name, const char* text, QRect r) {
        auto* l = Place<QLabel>(&page, name, r);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    label("L_Period", "周期：", {10, 10, 60, 20});
    auto* period = Place<QLineEdit>(&page, "E_Period", {72, 10, 60, 22});
    auto* unit = label("L_Unit", "【S】", {134, 10, 30, 20});
    auto* before = Place<QLineEdit>(&page, "E_Before", {10, 50, 60, 22});
    label("L_After", "之后的说明", {74, 50, 80, 20});
    auto* far = Place<QLineEdit>(&page, "E_Far", {300, 90, 60, 22});
    label("L_Far", "远处", {10, 90, 40, 20});
    auto* below = Place<QLineEdit>(&page, "E_Below", {10, 150, 60, 22});
    label("L_Above", "上方", {10, 120, 40, 20});
    widgets::LinkCaptionLabels(&page);

    const auto name = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(name(period), "周期：");
    EXPECT_EQ(unit->buddy(), nullptr);
    EXPECT_EQ(name(before), "之后的说明");
    EXPECT_EQ(name(far), "");
    EXPECT_EQ(name(below), "");
}

// A translator that puts "EN:" in front of every text of the context "qorbms".
class MarkingTranslator : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QLatin1String(context) != QLatin1String("qorbms")) return {};
        return QStringLiteral("EN:") + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

TEST(AccessibleDescriptions, followTheLanguageAndNumberedNames) {
    QWidget root;
    auto* grid = Place<QTableWidget>(&root, "SG_TSBS", {0, 0, 100, 100});
    auto* balance = Place<widgets::LampWidget>(&root, "Bls12", {0, 0, 16, 16});
    auto* other = Place<QLineEdit>(&root, "E_NotInTheTable", {0, 0, 10, 10});
    widgets::InstallAccessibleNames(&root);
    EXPECT_EQ(grid->accessibleName(), "遥测数据表");
    EXPECT_EQ(balance->accessibleName(), "第12节电芯均衡");
    EXPECT_EQ(other->accessibleName(), "");
    EXPECT_EQ(widgets::AccessibleDescriptionFor("Bls"), "") << "a number is needed";

    MarkingTranslator english;
    QCoreApplication::installTranslator(&english);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&root, &change);
    EXPECT_EQ(grid->accessibleName(), "EN:遥测数据表");
    EXPECT_EQ(balance->accessibleName(), "EN:第12节电芯均衡")
        << "the number goes into the translated text";
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendEvent(&root, &change);
    EXPECT_EQ(grid->accessibleName(), "遥测数据表");
}

// Every row of the table is one control name, said once.
TEST(AccessibleDescriptions, tableRowsAreUniqueAndNotEmpty) {
    QStringList names;
    for (const widgets::AccessibleDescription& row : widgets::AccessibleDescriptions()) {
        EXPECT_FALSE(QString::fromUtf8(row.text).trimmed().isEmpty()) << row.objectName;
        EXPECT_FALSE(names.contains(QLatin1String(row.objectName))) << row.objectName;
        names << QLatin1String(row.objectName);
    }
}

}  // namespace
}  // namespace qor::test
