// Captions bound to their source text follow every language change and go back to the
// source texts byte for byte. A translator that marks every text stands in for a language.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTranslator>
#include <memory>

#include "widgets/captions.h"

namespace qor::test {
namespace {

// "ctx|source" for every text of the context "t"; nothing else is translated.
class MarkingTranslator final : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (QByteArrayView(context) != "t") return {};
        return QStringLiteral("EN<") + QString::fromUtf8(source) + u'>';
    }
    bool isEmpty() const override { return false; }
};

class CaptionsTest : public testing::Test {
  protected:
    void TearDown() override { english(false); }
    void english(bool on) {
        if (on && !translator_) {
            translator_ = std::make_unique<MarkingTranslator>();
            QCoreApplication::installTranslator(translator_.get());
        } else if (!on && translator_) {
            QCoreApplication::removeTranslator(translator_.get());
            translator_.reset();
        }
    }
    std::unique_ptr<MarkingTranslator> translator_;
};

TEST_F(CaptionsTest, everyKindOfCaptionFollowsTheLanguageAndComesBackExactly) {
    QWidget root;
    auto* tabs = new QTabWidget(&root);
    auto* page = new QWidget;
    tabs->addTab(page, QString());
    auto* label = new QLabel(page);
    auto* button = new QPushButton(page);
    auto* action = new QAction(page);
    auto* grid = new QTableWidget(2, 2, page);
    widgets::SetTabText(tabs, page, QOR_TEXT("t", "   遥测    "));
    widgets::SetText(label, QOR_TEXT("t", "第【%1】节电芯"), {QStringLiteral("3")});
    widgets::SetText(button, QOR_TEXT("t", "执行"));
    widgets::SetToolTip(button, QOR_TEXT("t", "左列黄灯告警"));
    widgets::SetText(action, QOR_TEXT("t", "保存并清空    "));
    widgets::SetWindowTitle(page, QOR_TEXT("t", "关于程序"));
    widgets::SetItemText(grid, 1, 0, QOR_TEXT("t", "容量"));
    grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("57")));  // a data cell

    const auto texts = [&] {
        return QStringList{tabs->tabText(0),         label->text(),           button->text(),
                           button->toolTip(),        action->text(),          page->windowTitle(),
                           grid->item(1, 0)->text(), grid->item(1, 1)->text()};
    };
    const QStringList chinese = texts();
    EXPECT_EQ(chinese, (QStringList{"   遥测    ", "第【3】节电芯", "执行", "左列黄灯告警",
                                    "保存并清空    ", "关于程序", "容量", "57"}));

    english(true);
    EXPECT_EQ(texts(),
              (QStringList{"EN<   遥测    >", "EN<第【3】节电芯>", "EN<执行>", "EN<左列黄灯告警>",
                           "EN<保存并清空    >", "EN<关于程序>", "EN<容量>", "57"}))
        << "the argument fills the translation's %1";
    english(false);
    EXPECT_EQ(texts(), chinese);
}

TEST_F(CaptionsTest, aCaptionChangedAtRunTimeFollowsTheLanguageWithItsNewText) {
    QPushButton button;
    widgets::SetText(&button, QOR_TEXT("t", "打开串口"));
    english(true);
    EXPECT_EQ(button.text(), "EN<打开串口>");
    widgets::SetText(&button, QOR_TEXT("t", "关闭串口"));
    EXPECT_EQ(button.text(), "EN<关闭串口>");
    english(false);
    EXPECT_EQ(button.text(), "关闭串口") << "the later caption replaced the earlier binding";
}

TEST_F(CaptionsTest, aDestroyedOwnerIsForgottenAndCoreTextsTranslateByContext) {
    {
        QLabel gone;
        widgets::SetText(&gone, QOR_TEXT("t", "遥调"));
    }
    QLabel kept;
    widgets::SetText(&kept, QOR_TEXT("t", "遥调"));
    english(true);  // would touch the destroyed label if it were still bound
    EXPECT_EQ(kept.text(), "EN<遥调>");
    EXPECT_EQ(widgets::Tr("t", std::string_view("串口未打开...")), "EN<串口未打开...>");
    EXPECT_EQ(widgets::Tr("other", std::string_view("串口未打开...")), "串口未打开...");
}

}  // namespace
}  // namespace qor::test
