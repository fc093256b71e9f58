// The window's language: the names of common/language.h, which the command line shares.
#pragma once

#include "common/language.h"

namespace qor::app {

using common::ApplyLanguage;
using common::CurrentLanguage;
using common::kLangKey;
using common::kUiSection;
using common::Language;
using common::LanguageCode;
using common::LanguageFromArguments;
using common::LanguageFromCode;
using common::LanguageName;
using common::ReadLanguageSetting;
using common::StartupLanguage;
using common::WriteLanguageSetting;

}  // namespace qor::app
