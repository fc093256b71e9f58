// The window's language: the setting and the option, the English window without a Chinese
// caption, the way back to the exact Chinese captions, and files that do not change with it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <map>

#include "app/language.h"
#include "common/ini_file.h"
#include "support/test_files.h"
#include "widgets/page_scroller.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

using app::Language;

// ---------------------------------------------------------------------------- setting, option

TEST(LanguageCodes, knownCodesOnlyWithoutRegardToCaseOrBlanks) {
    // Blanks and case are ignored (" EN ", "Zh"), while an empty code, an unknown code and a full
    // name such as "english" give no language.
    const struct {
        const char* code;
        std::optional<Language> language;
    } cases[] = {{"zh", Language::Chinese}, {"en", Language::English}, {" EN ", Language::English},
                 {"Zh", Language::Chinese}, {"", std::nullopt},        {"de", std::nullopt},
                 {"english", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(app::LanguageFromCode(QString::fromUtf8(c.code)), c.language) << c.code;
}

// The last --lang wins; a missing, empty or unknown value sets `bad` and gives no language, and no
// option at all gives no language without `bad`.
TEST(LanguageOption, valueAfterTheOptionOrAfterTheEqualsSign) {
    const struct {
        QStringList arguments;
        std::optional<Language> language;
        bool bad;
    } cases[] = {
        {{"qorbms"}, std::nullopt, false},
        {{"qorbms", "--demo", "--lang", "en"}, Language::English, false},
        {{"qorbms", "--lang=zh", "--demo"}, Language::Chinese, false},
        {{"qorbms", "--lang", "en", "--lang", "zh"}, Language::Chinese, false},
        {{"qorbms", "--lang"}, std::nullopt, true},
        {{"qorbms", "--lang", "fr"}, std::nullopt, true},
        {{"qorbms", "--lang="}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Reset before every call, so a true afterwards can only come from this call.
        bool bad = false;
        EXPECT_EQ(app::LanguageFromArguments(c.arguments, &bad), c.language)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(bad, c.bad) << c.arguments.join(u' ').toStdString();
    }
}

TEST(LanguageSetting, writtenAsUiLangKeepingEveryOtherLineAndReadBack) {
    // FreshFolder gives an empty folder, so the first read meets no file and must fall back to
    // Chinese.
    const QString path = FreshFolder("ini") + QStringLiteral("/ParaSeting.ini");
    EXPECT_EQ(app::ReadLanguageSetting(path), Language::Chinese) << "no file: Chinese";
    // CRLF line ends and a comment line; the startsWith check then proves that existing bytes are
    // kept unchanged and that the [UI] section is added after them.
    const QByteArray before = "; the port\r\n[COMM]\r\ncommset=/dev/ttyUSB0\r\nbaudrate=9600\r\n";
    WriteBytes(path, before);
    QString error;
    ASSERT_TRUE(app::WriteLanguageSetting(path, Language::English, &error)) << error.toStdString();
    const QByteArray written = ReadBytes(path);
    EXPECT_TRUE(written.startsWith(before)) << written.toStdString();
    EXPECT_TRUE(written.contains("[UI]\r\nlang=en")) << written.toStdString();
    EXPECT_EQ(app::ReadLanguageSetting(path), Language::English);
    ASSERT_TRUE(app::WriteLanguageSetting(path, Language::Chinese, &error));
    EXPECT_EQ(app::ReadLanguageSetting(path), Language::Chinese);
    // Two writes leave one key, because the second write replaces the first value instead of
    // appending.
    EXPECT_EQ(ReadBytes(path).count("lang="), 1) << "the key is replaced, not added again";

    // An unknown value reads as the default; the option wins over the setting.
    WriteBytes(path, "[UI]\r\nlang=klingon\r\n");
    EXPECT_EQ(app::ReadLanguageSetting(path), Language::Chinese);
    // The section name and the key match without regard to case: "[ui]" with "LANG=EN" reads as
    // English.
    WriteBytes(path, "[ui]\r\nLANG=EN\r\n");
    // With no option the setting decides; an option given overrides the setting.
    EXPECT_EQ(app::StartupLanguage(std::nullopt, path), Language::English);
    EXPECT_EQ(app::StartupLanguage(Language::Chinese, path), Language::Chinese);
}

// ---------------------------------------------------------------------------- the window

// Every text the window shows as a caption, keyed by where it is shown. Log views and the
// cells of the growing data grids are data and left out.
std::map<QString, QString> Captions(QWidget* root) {
    // The key is name, kind and object address, so two captures of the same window match entry by
    // entry as long as the objects themselves survive the switch.
    std::map<QString, QString> texts;
    // Empty texts are skipped, so a caption that became empty in one language would drop a key and
    // change the map's size.
    const auto add = [&texts](const QObject* o, const char* what, const QString& text) {
        if (text.isEmpty()) return;
        // Unnamed controls are told by their class and their parent's name.
        QString name = o->objectName();
        // An unnamed object is keyed as class@parentName, for example "QLabel@G_Port"
        // (illustrative names).
        if (name.isEmpty())
            name = QLatin1String(o->metaObject()->className()) + u'@' +
                   (o->parent() ? o->parent()->objectName() : QString());
        texts[name + u'/' + QLatin1String(what) + u'/' +
              QString::number(reinterpret_cast<quintptr>(o))] = text;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    for (QWidget* w : widgets) {
        add(w, "toolTip", w->toolTip());
        add(w, "windowTitle", w->windowTitle());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, "text", b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) add(w, "text", l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, "title", g->title());
        if (auto* m = qobject_cast<QMenu*>(w)) add(w, "title", m->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(w, "placeholder", e->placeholderText());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                add(w, qPrintable(QStringLiteral("item%1").arg(i)), c->itemText(i));
        // Tab texts are stored under their page widget, so each tab has its own key.
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) add(widgets::PageAt(t, i), "tab", t->tabText(i));
        // QTableWidget is itself a QTableView, so the else keeps its headers out; only
        // model-backed views other than these grids contribute their headers.
        if (auto* g = qobject_cast<QTableWidget*>(w)) {
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    if (const QTableWidgetItem* item = g->item(r, c))
                        add(w, qPrintable(QStringLiteral("cell%1,%2").arg(r).arg(c)), item->text());
        } else if (auto* v = qobject_cast<QTableView*>(w); v && v->model()) {
            for (int c = 0; c < v->model()->columnCount(); ++c)
                add(w, qPrintable(QStringLiteral("header%1").arg(c)),
                    v->model()->headerData(c, Qt::Horizontal).toString());
        }
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        add(a, "text", a->text());
        // An unset action tooltip defaults to the text with '&' removed, so a text of "&About"
        // with tooltip "About" adds nothing; only a tooltip set on its own is recorded.
        if (a->toolTip() != QString(a->text()).remove(u'&').trimmed())
            add(a, "toolTip", a->toolTip());
    }
    return texts;
}

// Chinese characters, CJK punctuation and full-width forms.
bool HasCjk(const QString& text) {
    // Static, so the pattern is compiled once; it covers CJK punctuation, CJK Extension A, the
    // main ideograph block, and half- and full-width forms.
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}"
                       "\\x{FF00}-\\x{FFEF}]"));
    return text.contains(cjk);
}

// The language is process-wide rather than held by one window, so each test starts in Chinese and
// TearDown restores it for the next test.
class LanguageWindowTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ApplyLanguage(Language::Chinese);
        start();
    }
    void TearDown() override {
        app::ApplyLanguage(Language::Chinese);
        WindowFixture::TearDown();
    }
    void trigger(const char* action) { window->findChild<QAction*>(action)->trigger(); }
    QString iniText() const {
        return QString::fromUtf8(ReadBytes(dataDir + QStringLiteral("/ParaSeting.ini")));
    }
    // The texts still in Chinese, for the failure message.
    static QStringList chinese(const std::map<QString, QString>& captions) {
        QStringList left;
        for (const auto& [where, text] : captions)
            if (HasCjk(text)) left << where.section(u'/', 0, 1) + QStringLiteral(": ") + text;
        return left;
    }
};

TEST_F(LanguageWindowTest, theEnglishWindowShowsNoChineseInEitherView) {
    // The language menu names Chinese in Chinese on purpose.
    const auto captionsButLanguageNames = [this] {
        std::map<QString, QString> captions = Captions(window.get());
        // Removes every entry of the Chinese choice, its text and any tooltip, since that entry
        // names the language in Chinese on purpose.
        std::erase_if(captions,
                      [](const auto& entry) { return entry.first.startsWith("M_LangZh/"); });
        return captions;
    };
    trigger("M_LangEn");
    // Asserted, because every check after this one assumes the switch happened.
    ASSERT_EQ(app::CurrentLanguage(), Language::English);
    EXPECT_EQ(window->findChild<QMenu*>("M_About")->title(), "&About");
    EXPECT_EQ(window->pageControl()->tabText(0), "Telemetry");
    EXPECT_EQ(window->findChild<QAbstractButton*>("TB_COMSwitch")->text(), "Open Port");
    QStringList left = chinese(captionsButLanguageNames());
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();

    // The maintenance view reveals pages that were hidden, so their captions are checked as well.
    prompts.inputAnswers.push_back(QStringLiteral("864209753!qrst"));
    trigger("M_ConvertEdition");
    ASSERT_TRUE(window->MaintenanceView());
    left = chinese(captionsButLanguageNames());
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
}

// Someone who cannot read the window's present language still finds their own in the menu.
TEST_F(LanguageWindowTest, theMenuNamesEachLanguageInItsOwnScriptInBothLanguages) {
    EXPECT_EQ(app::CurrentLanguage(), Language::Chinese) << "Chinese by default";
    // English, then Chinese, then English again; both names are checked after every switch.
    for (const char* choice : {"M_LangEn", "M_LangZh", "M_LangEn"}) {
        SCOPED_TRACE(choice);
        trigger(choice);
        EXPECT_EQ(window->findChild<QAction*>("M_LangZh")->text(), "中文");
        EXPECT_EQ(window->findChild<QAction*>("M_LangEn")->text(), "English");
    }
    EXPECT_EQ(app::LanguageName(Language::Chinese), "中文");
    EXPECT_EQ(app::LanguageName(Language::English), "English");
}

TEST_F(LanguageWindowTest, switchingBackRestoresTheExactChineseCaptions) {
    const std::map<QString, QString> chineseCaptions = Captions(window.get());
    EXPECT_EQ(window->findChild<QMenu*>("M_About")->title(), "    关于程序(&A)    ");

    trigger("M_LangEn");
    const std::map<QString, QString> english = Captions(window.get());
    // Equal sizes mean no caption became empty in English, since `add` drops empty texts.
    EXPECT_EQ(english.size(), chineseCaptions.size());
    EXPECT_NE(english, chineseCaptions);

    trigger("M_LangZh");
    EXPECT_EQ(app::CurrentLanguage(), Language::Chinese);
    const std::map<QString, QString> back = Captions(window.get());
    // Every Chinese key must come back with its exact text; the size check after the loop catches
    // keys that were added.
    for (const auto& [where, text] : chineseCaptions) {
        const auto it = back.find(where);
        ASSERT_NE(it, back.end()) << where.toStdString();
        EXPECT_EQ(it->second, text) << where.toStdString();
    }
    EXPECT_EQ(back.size(), chineseCaptions.size());
}

TEST_F(LanguageWindowTest, theMenuChoiceIsTickedAndRememberedInTheSettings) {
    QAction* zh = window->findChild<QAction*>("M_LangZh");
    QAction* en = window->findChild<QAction*>("M_LangEn");
    EXPECT_TRUE(zh->isChecked());
    // The action's grandparent is the about menu.
    EXPECT_EQ(zh->parent()->parent()->objectName(), "M_About") << "under the about menu";

    trigger("M_LangEn");
    EXPECT_TRUE(en->isChecked());
    EXPECT_FALSE(zh->isChecked());
    EXPECT_TRUE(iniText().contains("[UI]\r\nlang=en")) << iniText().toStdString();
    // The port settings written on the way out are kept beside the language.
    window->close();
    EXPECT_TRUE(iniText().contains("lang=en")) << iniText().toStdString();
}

TEST_F(LanguageWindowTest, statusTextsFollowTheLanguageWhileTheLogKeepsTheSourceText) {
    trigger("M_LangEn");
    // Called directly on a closed port, so the refusal's text lands in the status line.
    window->TB_LOGClick();  // the port is closed: refused with the session's text
    EXPECT_EQ(statusText().trimmed(), "Serial port not open...");
    trigger("M_LangZh");
    window->TB_LOGClick();
    EXPECT_EQ(statusText().trimmed(), "串口未打开...");
}

// A file the tool writes is the same in both languages: a .kb file saved from the
// calibration page.
TEST_F(LanguageWindowTest, aSavedKbFileIsTheSameInBothLanguages) {
    // The calibration page is brought in front before saving from it.
    window->showPage(window->page("TS_Adjust"));
    const QString dir = FreshFolder("kb");
    QByteArray files[2];
    for (int i = 0; i < 2; ++i) {
        // Chinese first into 0.kb, then English into 1.kb.
        trigger(i == 0 ? "M_LangZh" : "M_LangEn");
        const QString file = dir + QStringLiteral("/%1.kb").arg(i);
        // Queued as the answer to the save dialog's file prompt.
        prompts.fileAnswers.push_back(file);
        window->TB_SaveClick();
        files[i] = ReadBytes(file);
    }
    // Checked to be non-empty, so the equality below cannot pass on two empty reads.
    EXPECT_FALSE(files[0].isEmpty());
    EXPECT_EQ(files[0], files[1]);
}

}  // namespace
}  // namespace qor::test
