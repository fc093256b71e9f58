/*
 * Converts text to and from GBK through Qt's encoders, and turns every line end into CR LF before
 * encoding.
 */
#include "common/text_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace qor::common {

QByteArray ToGbk(QStringView text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString FromGbk(QByteArrayView bytes) {
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QString WithCrLf(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += u"\r\n";
            // A CR followed by LF counts as one line end, so "a\rb\r\nc\n" becomes
            // "a\r\nb\r\nc\r\n" without a doubled break.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray ToGbkCrLf(QStringView text) {
    return ToGbk(WithCrLf(text));
}

}  // namespace qor::common
