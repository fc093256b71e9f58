/*
 * Keeps the tool's language: it maps the two-letter codes, reads and writes them as [UI] lang in a
 * settings file through IniFile, picks the start-up language from the command line or that file,
 * and swaps translators at run time. Two function-local static slots own the installed
 * translators, one for our English texts and one for Qt's own. A slot holds a translator only
 * while it is installed in QCoreApplication, so it is removed before it is reset. CurrentLanguage
 * reads the English slot, so a failed English load still reports Chinese.
 */
#include "common/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "common/ini_file.h"

namespace qor::common {
namespace {

// Non-empty exactly while our English translator is installed; CurrentLanguage depends on that.
std::unique_ptr<QTranslator>& EnglishTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Qt's own texts (file dialog, standard buttons) in the language: qtbase_zh_CN or qtbase_en
// from Qt's translations folder.
std::unique_ptr<QTranslator>& QtTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The old translator is removed before it is destroyed, so QCoreApplication never keeps a pointer
// to a deleted object.
void ApplyQtTranslation(Language language) {
    std::unique_ptr<QTranslator>& current = QtTranslator();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    const QString name = language == Language::English ? QStringLiteral("qtbase_en")
                                                       : QStringLiteral("qtbase_zh_CN");
    // When Qt's file is not found, the slot stays empty and Qt's texts stay untranslated.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
}

}  // namespace

std::optional<Language> LanguageFromCode(QStringView code) {
    const QStringView trimmed = code.trimmed();
    if (trimmed.compare(u"zh", Qt::CaseInsensitive) == 0) return Language::Chinese;
    if (trimmed.compare(u"en", Qt::CaseInsensitive) == 0) return Language::English;
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

QString LanguageName(Language language) {
    return language == Language::English ? QStringLiteral("English") : QStringLiteral("中文");
}

Language ReadLanguageSetting(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    // A missing file, section or key gives the empty fallback, which LanguageFromCode rejects, so
    // the result is Chinese.
    return LanguageFromCode(ini.readString(kUiSection, kLangKey)).value_or(Language::Chinese);
}

bool WriteLanguageSetting(const QString& iniPath, Language language, QString* error) {
    common::IniFile ini(iniPath);
    // load()'s result goes unchecked: a missing file leaves the object empty and save() creates
    // the file, while an unreadable one makes save() fail rather than replace it.
    ini.load();
    ini.writeString(kUiSection, kLangKey, LanguageCode(language));
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

std::optional<Language> LanguageFromArguments(const QStringList& arguments, bool* bad) {
    std::optional<Language> found;
    if (bad) *bad = false;
    // A later option overrides an earlier one: "--lang zh --lang=en" gives English. A bad code
    // anywhere returns nullopt at once, even after a good one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString code;
        if (arguments[i] == QLatin1String("--lang")) {
            if (i + 1 >= arguments.size()) {
                if (bad) *bad = true;
                return std::nullopt;
            }
            code = arguments[++i];
        } else if (arguments[i].startsWith(QLatin1String("--lang="))) {
            // Seven characters skips "--lang="; an empty code after it fails LanguageFromCode and
            // sets `bad`.
            code = arguments[i].mid(7);
        } else {
            continue;
        }
        found = LanguageFromCode(code);
        if (!found) {
            if (bad) *bad = true;
            return std::nullopt;
        }
    }
    return found;
}

Language StartupLanguage(std::optional<Language> argument, const QString& iniPath) {
    return argument ? *argument : ReadLanguageSetting(iniPath);
}

bool ApplyLanguage(Language language) {
    // Qt's texts are switched first, whether or not our own translation loads below.
    ApplyQtTranslation(language);
    std::unique_ptr<QTranslator>& current = EnglishTranslator();
    if (language == Language::Chinese) {
        if (current) {
            QCoreApplication::removeTranslator(current.get());
            current.reset();
        }
        return true;
    }
    // Already English: nothing is reloaded, and no second copy gets installed.
    if (current) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/qorbms_en.qm"))) return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

Language CurrentLanguage() {
    return EnglishTranslator() ? Language::English : Language::Chinese;
}

}  // namespace qor::common
