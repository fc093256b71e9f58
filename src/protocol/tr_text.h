// Marks a text the window shows where it is defined, so the translation tools find it,
// without making the code that defines it depend on Qt. The translation tools read both
// macros as QT_TRANSLATE_NOOP(context, source) (the -tr-function-alias option in
// CMakeLists.txt and scripts/update-translations.sh). The view translates the text with
// QCoreApplication::translate(context, source); the Chinese source text is what the code
// and every file use.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// A source text with the translation context it is filed under.
struct TrText {
    const char* context;
    const char* source;
};

// How a text the tool composes (a record's mode and status names, an exit reason) reads to
// a person: the translation of one marked source text, as UTF-8. A composing function given
// nullptr keeps the Chinese source texts, which is what every file gets; the views and the
// command line's human output pass the translator of their language.
using Translate = std::string (*)(const char* context, std::string_view source);

// `source` through `translate`, or the source itself when `translate` is nullptr.
inline std::string Translated(Translate translate, const char* context, std::string_view source) {
    return translate ? translate(context, source) : std::string(source);
}

}  // namespace qor

// Expands to the text itself: for constants whose type stays a plain text.
#define QOR_TRANSLATE_NOOP(context, source) source
// Expands to a TrText carrying the context along.
#define QOR_TEXT(context, source) (::qor::TrText{context, source})
// The same for a text with a count (%n) and plural forms; the tools read it as
// QT_TRANSLATE_N_NOOP.
#define QOR_TEXT_N(context, source) (::qor::TrText{context, source})
