/*
 * Thin wrappers over QCoreApplication::translate for each text form the cores pass around,
 * returning a QString or UTF-8.
 */
#include "common/tr.h"

#include <QCoreApplication>
#include <string>

namespace qor::common {

QString Tr(TrText text, const QStringList& args) {
    QString translated = QCoreApplication::translate(text.context, text.source);
    // Each arg() fills the lowest-numbered placeholder still left, so the args fill %1, %2, ... in
    // order.
    for (const QString& arg : args) translated = translated.arg(arg);
    return translated;
}

QString Tr(const char* context, std::string_view source) {
    // translate takes a null-terminated string, which a string_view does not guarantee.
    const std::string terminated(source);
    return QCoreApplication::translate(context, terminated.c_str());
}

QString Tr(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

QString Tr(const char* context, const QString& source) {
    return QCoreApplication::translate(context, source.toUtf8().constData());
}

std::string TrUtf8(const char* context, std::string_view source) {
    return Tr(context, source).toStdString();
}

}  // namespace qor::common
