/*
 * Turns described values into display text: captions without trailing colons, units bracketed or
 * bare depending on the language, and "<caption>: <value> <unit>" lines. It also strips a unit
 * from typed input, comparing it without regard to case and with or without its 【】 brackets.
 */
#include "common/value_description.h"

#include "common/language.h"
#include "common/tr.h"

namespace qor::common {

namespace {

// "【mS】" -> "mS"
QString PlainUnit(std::string_view unit) {
    QString plain = QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
    plain.remove(QStringLiteral("【")).remove(QStringLiteral("】"));
    return plain.trimmed();
}

bool IsUnit(const QString& word, std::string_view unit) {
    const QString bare = QString(word).remove(QStringLiteral("【")).remove(QStringLiteral("】"));
    // An empty unit matches no word, so every word typed for a unitless value is kept.
    return !unit.empty() && bare.trimmed().compare(PlainUnit(unit), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ShownText(const Shown& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return QString::number(*n);
    return QString::fromStdString(std::get<std::string>(value));
}

QString CaptionText(const char* context, std::string_view caption) {
    QString text = Tr(context, caption).trimmed();
    while (text.endsWith(QStringLiteral("：")) || text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.trimmed();
}

QString UnitText(const char* context, std::string_view unit) {
    const QString text = Tr(context, unit);
    if (CurrentLanguage() != Language::English) return text;
    QString bare = text.trimmed();
    bare.remove(QStringLiteral("【")).remove(QStringLiteral("】"));
    // In English both bracket styles are removed: "【mV】" and "[mV]" each become "mV".
    if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
    return bare.trimmed();
}

QString ShownLine(const ShownValue& v) {
    QString line = CaptionText(v.context, v.caption);
    // With caption Voltage, within Row 2, value 12 and unit 【mV】 in English, the line is "Voltage
    // (Row 2): 12 mV".
    if (!v.within.empty())
        line += QStringLiteral(" (") + CaptionText(v.context, v.within) + QLatin1Char(')');
    line += QStringLiteral(": ") + ShownText(v.value);
    if (!v.unit.empty()) line += QLatin1Char(' ') + UnitText(v.context, v.unit);
    return line;
}

QString WithoutUnit(const QString& text, std::string_view unit) {
    if (unit.empty()) return text;  // a text value (a serial number) keeps its spaces
    const QString t = text.trimmed();
    for (const QString& form :
         {QString::fromUtf8(unit.data(), qsizetype(unit.size())), PlainUnit(unit)}) {
        if (!form.isEmpty() && t.endsWith(form, Qt::CaseInsensitive))
            return t.chopped(form.size()).trimmed();
    }
    return t;
}

std::vector<QString> WithoutUnits(std::span<const std::string> words, std::string_view unit) {
    std::vector<QString> values;
    for (const std::string& w : words) {
        const QString word = QString::fromStdString(w);
        // A unit word is skipped only after some value has been taken, so "300" "ms" gives one
        // value. A unit as the first word is instead stripped to an empty value.
        if (!values.empty() && IsUnit(word, unit)) continue;  // "300" "ms"
        values.push_back(WithoutUnit(word, unit));
    }
    return values;
}

}  // namespace qor::common
