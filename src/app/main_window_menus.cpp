// The window's menu bar: file, port, edition and about menus, and the language menu whose
// choice is remembered in ParaSeting.ini.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app/language.h"
#include "app/main_window.h"
#include "common/data_paths.h"
#include "widgets/captions.h"
#include "widgets/prompts.h"

namespace qor::app {

// Every menu and item is made with an empty text and then given its caption through
// widgets::SetText; the objectName set on each is what other code uses to find an item, so
// renaming one breaks that lookup.
void TMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // Returns the new action so the caller can connect its triggered signal; items whose handlers
    // are wired elsewhere are simply created and left unconnected here.
    auto addItem = [](QMenu* menu, const char* name, TrText caption) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        widgets::SetText(action, caption);
        return action;
    };

    QMenu* file = bar->addMenu(QString());
    widgets::SetText(file, QOR_TEXT("app", "文件选项(&F)"));
    file->setObjectName(QStringLiteral("M_File"));
    connect(addItem(file, "M_Exit", QOR_TEXT("app", "退出程序(&X)")), &QAction::triggered, this,
            &TMainForm::M_ExitClick);

    QMenu* port = bar->addMenu(QString());
    widgets::SetText(port, QOR_TEXT("app", "串口设置(&S)"));
    port->setObjectName(QStringLiteral("M_Port"));
    connect(addItem(port, "M_SetCOM", QOR_TEXT("app", "参数设置(&S)")), &QAction::triggered, this,
            &TMainForm::M_SetCOMClick);

    // The editions feature gives the edition items and the maintenance-view toggle their
    // handlers (by objectName).
    QMenu* edition = bar->addMenu(QString());
    widgets::SetText(edition, QOR_TEXT("app", "    版本选择(&E)"));
    edition->setObjectName(QStringLiteral("M_Edition"));
    addItem(edition, "CustomItem2", QOR_TEXT("app", "标准3U"));
    addItem(edition, "CustomItem3", QOR_TEXT("app", "分立式BMS"));

    QMenu* about = bar->addMenu(QString());
    widgets::SetText(about, QOR_TEXT("app", "    关于程序(&A)    "));
    about->setObjectName(QStringLiteral("M_About"));
    connect(addItem(about, "M_Help", QOR_TEXT("app", "关于(&A)...  ")), &QAction::triggered, this,
            &TMainForm::M_HelpClick);
    // Like the edition items, M_ConvertEdition gets no handler in this method.
    addItem(about, "M_ConvertEdition", QOR_TEXT("app", "切换版本(&C)"));

    // The window's language, remembered in ParaSeting.ini.
    QMenu* language = about->addMenu(QString());
    language->setObjectName(QStringLiteral("M_Language"));
    widgets::SetText(language, QOR_TEXT("app", "语言"));
    // The group is parented to the language menu and is exclusive by default, so ticking one
    // language unticks the other.
    auto* languages = new QActionGroup(language);
    // Each language by its own name, not translated.
    langZh_ = language->addAction(LanguageName(Language::Chinese));
    langZh_->setObjectName(QStringLiteral("M_LangZh"));
    langEn_ = language->addAction(LanguageName(Language::English));
    langEn_->setObjectName(QStringLiteral("M_LangEn"));
    for (QAction* action : {langZh_, langEn_}) {
        action->setCheckable(true);
        languages->addAction(action);
    }
    // Ticks the language already in use before the triggered handlers are connected; setChecked
    // does not emit triggered, so no language is applied or saved here.
    showLanguage();
    connect(langZh_, &QAction::triggered, this, [this] { chooseLanguage(Language::Chinese); });
    connect(langEn_, &QAction::triggered, this, [this] { chooseLanguage(Language::English); });
}

// English ticks langEn_ and any other language ticks langZh_; buildMenus must have created both
// actions before this runs.
void TMainForm::showLanguage() {
    (CurrentLanguage() == Language::English ? langEn_ : langZh_)->setChecked(true);
}

// When ApplyLanguage fails, showLanguage moves the tick back to the language still in use, and
// that language, not the one requested, is what gets written to ParaSeting.ini; a write failure is
// reported with the path and the system's reason.
void TMainForm::chooseLanguage(Language language) {
    if (!ApplyLanguage(language))
        prompts_.error(widgets::Tr(QOR_TEXT("app", "无法加载该语言的翻译。")));
    showLanguage();
    QString error;
    if (!WriteLanguageSetting(common::ParaSetingIniPath(), CurrentLanguage(), &error))
        reportSettingsFailure(common::ParaSetingIniPath(), error);
}

}  // namespace qor::app
