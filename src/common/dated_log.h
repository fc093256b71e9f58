// Date and time texts and the dated log files of the Info folder: the file name is the date
// ("yyyy-MM-dd") followed directly by a suffix; each save appends the log's whole text and
// one line end, in GBK with CR LF.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <utility>

namespace qor::common {

inline constexpr QStringView kResultLogSuffix = u"信息.txt";
inline constexpr QStringView kExtLogSuffix = u"外部信息.txt";
inline constexpr QStringView kCommDataLogSuffix = u"通信数据.txt";
inline constexpr QStringView kResultSpillSuffix = u"Information.txt";

// The result log spills into its file when it holds more lines than this.
inline constexpr int kResultLogMaxLines = 20;

QString ShortDateText(const QDate& date);  // "yyyy-MM-dd"
QString LongTimeText(const QTime& time);   // "HH:mm:ss"

// One line of a log view in its two forms: `file` with the Chinese source texts (what the
// dated log files get, the same in either language) and `shown` in the window's language.
// Each form is composed once, from its own texts; the view never translates a line.
struct LogLine {
    QString file;
    QString shown;

    // A line without translated texts (a module's own message, a number).
    static LogLine Same(const QString& text) { return {text, text}; }
};

// "【" + date + " " + time + "】  " + text
QString ResultLogLine(const QDateTime& when, QStringView text);
// Both forms of that line with the same time stamp.
LogLine ResultLogLine(const QDateTime& when, QStringView fileText, QStringView shownText);
// "【" + time + "】  " + text
QString ExtLogLine(const QTime& when, QStringView text);

// infoDir/<date><suffix>
QString DatedLogPath(const QString& infoDir, const QDate& date, QStringView suffix);

// Appends text + CR LF (GBK, every line end as CR LF) to the file, creating it when
// missing. An empty text writes nothing, creates no file and succeeds. On failure returns
// false and sets *error to the system's reason.
bool AppendLogText(const QString& filePath, QStringView text, QString* error = nullptr);

// The saves of one log view. The view is cleared only when save() says written; a failure
// is to be reported only when `reportFailure` is set, which happens at the first failure
// and again at the first failure after a successful write.
class DatedLogSink {
  public:
    struct Outcome {
        bool written = false;  // also true for an empty text (nothing to write)
        bool reportFailure = false;
        QString path;
        QString error;
    };

    explicit DatedLogSink(QString infoDir) : infoDir_(std::move(infoDir)) {}

    Outcome save(QStringView suffix, QStringView text, const QDate& date = QDate::currentDate());

    const QString& infoDir() const { return infoDir_; }
    bool failing() const { return failing_; }

  private:
    QString infoDir_;
    bool failing_ = false;
};

}  // namespace qor::common
