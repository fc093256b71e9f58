// Translation of the texts the window shows (Qt Core only, for the cores that hand texts to
// the views). With no translator installed each text is its Chinese source, byte for byte.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

#include "protocol/tr_text.h"

namespace qor::common {

// The translation of `text` in the current language, with `args` filling its %1, %2, ...
QString Tr(TrText text, const QStringList& args = {});
// The translation of a text marked with QOR_TRANSLATE_NOOP(context, ...) where it is defined.
QString Tr(const char* context, std::string_view source);
QString Tr(const char* context, const QString& source);
QString Tr(const char* context, const char* source);
// The translation as UTF-8: the Translate the cores' composing functions take.
std::string TrUtf8(const char* context, std::string_view source);

}  // namespace qor::common
