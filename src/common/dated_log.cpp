#include "common/dated_log.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include "common/text_codec.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppCore)

namespace qor::common {

QString ShortDateText(const QDate& date) {
    return date.toString(u"yyyy-MM-dd");
}

QString LongTimeText(const QTime& time) {
    return time.toString(u"HH:mm:ss");
}

QString ResultLogLine(const QDateTime& when, QStringView text) {
    QString line = QStringLiteral("【") + ShortDateText(when.date()) + u' ' +
                   LongTimeText(when.time()) + QStringLiteral("】  ");
    line += text;
    return line;
}

QString ExtLogLine(const QTime& when, QStringView text) {
    QString line = QStringLiteral("【") + LongTimeText(when) + QStringLiteral("】  ");
    line += text;
    return line;
}

QString DatedLogPath(const QString& infoDir, const QDate& date, QStringView suffix) {
    QString name = ShortDateText(date);
    name += suffix;
    return QDir(infoDir).filePath(name);
}

bool AppendLogText(const QString& filePath, QStringView text, QString* error) {
    if (text.isEmpty()) return true;
    QFile file(filePath);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        QByteArray bytes = ToGbkCrLf(text);
        bytes += kCrLf;
        ok = file.write(bytes) == bytes.size() && file.flush();
    }
    if (!ok) {
        if (error) *error = file.errorString();
        qCWarning(lcAppCore) << "cannot append to" << filePath << file.errorString();
    }
    return ok;
}

DatedLogSink::Outcome DatedLogSink::save(QStringView suffix, QStringView text, const QDate& date) {
    Outcome outcome;
    if (text.isEmpty()) {
        outcome.written = true;
        return outcome;
    }
    outcome.path = DatedLogPath(infoDir_, date, suffix);
    outcome.written = AppendLogText(outcome.path, text, &outcome.error);
    outcome.reportFailure = !outcome.written && !failing_;
    failing_ = !outcome.written;
    return outcome;
}

}  // namespace qor::common
