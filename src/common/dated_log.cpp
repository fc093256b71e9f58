/*
 * Formats log time stamps and dated file names, and appends log text in GBK to files in the Info
 * folder. AppendLogText converts the text with CR LF line ends, adds one more CR LF and appends it
 * in one call. DatedLogSink::save builds the path for the given day and remembers whether the last
 * write failed, so a run of failures is reported only once.
 */
#include "common/dated_log.h"

#include <QDir>
#include <QLoggingCategory>

#include "common/line_file.h"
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

LogLine ResultLogLine(const QDateTime& when, QStringView fileText, QStringView shownText) {
    return {ResultLogLine(when, fileText), ResultLogLine(when, shownText)};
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
    // An empty text returns success without touching or creating the file.
    if (text.isEmpty()) return true;
    QByteArray bytes = ToGbkCrLf(text);
    bytes += kCrLf;
    // The Info folder is made at start-up; a missing one is a failure to report.
    const LineAppendResult result = AppendLines(filePath, bytes, {}, LineFile::Folder::MustExist);
    if (!result.ok) {
        if (error) *error = result.error;
        qCWarning(lcAppCore) << "cannot append to" << filePath << result.error;
    }
    return result.ok;
}

DatedLogSink::Outcome DatedLogSink::save(QStringView suffix, QStringView text, const QDate& date) {
    Outcome outcome;
    // An empty text leaves failing_ and the path unchanged.
    if (text.isEmpty()) {
        outcome.written = true;
        return outcome;
    }
    outcome.path = DatedLogPath(infoDir_, date, suffix);
    outcome.written = AppendLogText(outcome.path, text, &outcome.error);
    // For the sequence fail, fail, succeed, fail, reportFailure comes out as true, false, false,
    // true.
    outcome.reportFailure = !outcome.written && !failing_;
    failing_ = !outcome.written;
    return outcome;
}

}  // namespace qor::common
