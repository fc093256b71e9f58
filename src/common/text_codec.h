// Text encoding of every text file the tool writes: the GBK code page with CR LF line ends.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qor::common {

inline constexpr char kCrLf[] = "\r\n";

// GBK bytes of text; characters GBK lacks become '?'.
QByteArray ToGbk(QStringView text);

// Text of GBK bytes.
QString FromGbk(QByteArrayView bytes);

// Every line end (LF, CR LF, lone CR) turned into CR LF.
QString WithCrLf(QStringView text);

// WithCrLf then ToGbk: the bytes a text file gets.
QByteArray ToGbkCrLf(QStringView text);

}  // namespace qor::common
