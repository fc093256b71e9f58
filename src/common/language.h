// The language the tool speaks in, the window's and the command line's: Chinese (the source
// texts, no translator of ours) or English (the translator made from
// translations/qorbms_en.ts, embedded as a resource). Qt's own texts (dialogs, standard
// buttons) follow through Qt's translations of that language, when they are installed. The
// choice is kept in ParaSeting.ini as [UI] lang=zh|en; a --lang option overrides it for one
// run.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace qor::common {

enum class Language { Chinese, English };

inline constexpr QStringView kUiSection = u"UI";
inline constexpr QStringView kLangKey = u"lang";

// "zh" or "en" (without regard to case or surrounding blanks); nullopt for anything else.
std::optional<Language> LanguageFromCode(QStringView code);
QString LanguageCode(Language language);
// The language's own name in its own script ("中文", "English"): what the language menu shows
// whatever language the window is in, so that a reader finds their language.
QString LanguageName(Language language);

// [UI] lang of the settings file; Chinese when the file, the key or a known value is missing.
Language ReadLanguageSetting(const QString& iniPath);
// Writes [UI] lang, keeping every other line of the file. False with the reason in `error`.
bool WriteLanguageSetting(const QString& iniPath, Language language, QString* error);

// The value of "--lang CODE" or "--lang=CODE" in `arguments` (argument 0 is the program):
// nullopt when absent; `bad` is set when the option is there without a known code.
std::optional<Language> LanguageFromArguments(const QStringList& arguments, bool* bad = nullptr);

// The language a run starts in: --lang when given, else [UI] lang of the settings file.
Language StartupLanguage(std::optional<Language> argument, const QString& iniPath);

// Installs the translators of `language` (ours for English, Qt's own for either) and removes
// those of the other; every widget then gets QEvent::LanguageChange and the bound captions
// follow at once. False when our English translation cannot be loaded (the texts stay
// Chinese); Qt's translations missing leaves Qt's own texts in English and is no failure.
bool ApplyLanguage(Language language);
Language CurrentLanguage();

}  // namespace qor::common
