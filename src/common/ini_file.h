// Settings files with Windows private-profile semantics: sections and keys are matched
// without regard to case, writing one key keeps every other line of the file (order,
// comments, blank lines) as it was, CR LF and LF line ends are both read, and the file is
// stored in the GBK code page as the Windows tool writes it. New files get CR LF; an
// existing file keeps the line end it uses.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace qor::common {

// The integer read of a settings value or an edit text, as Delphi's StrToIntDef reads it:
// optional leading blanks, optional sign, then decimal digits, or hex digits after "$" or
// "0x"; the rest of the text must be used (a trailing blank fails) and the value must fit
// into 32 bits (hex may use all 32 bits and wraps to negative). Anything else gives nullopt.
std::optional<qint32> ParseInteger(QStringView text);

// The same with a default for texts that are not numbers.
qint32 IntegerOrDefault(QStringView text, qint32 fallback);

// The largest settings file read: a file that holds more is unreadable (every read gives its
// default, and save() refuses to replace it).
inline constexpr qint64 kIniFileLimit = 1024 * 1024;

class IniFile {
  public:
    // No file is touched until load() or save().
    explicit IniFile(QString path);

    // Reads the whole file (a regular file of up to kIniFileLimit bytes). A missing or
    // unreadable file leaves the object empty, so every read gives its default; false then.
    bool load();

    // The same from bytes already read (the content of a file); always true. A file that
    // starts with the UTF-8 byte-order mark (as Windows editors save it) is read as UTF-8 and
    // its changed lines are written in UTF-8; any other file is GBK.
    bool loadBytes(const QByteArray& bytes);
    // The bytes save() writes.
    QByteArray toBytes() const;

    // Writes the whole file: every line that no write changed goes out byte for byte as it
    // was read (whatever its encoding and line end); changed and new lines in GBK. The file
    // is replaced only after all of its new content was written and flushed; otherwise it
    // stays as it was and save() is false with errorString() giving the system's reason. Also
    // false when the last load() found the file but could not read it.
    bool save();

    const QString& path() const { return path_; }
    QString errorString() const { return error_; }

    // The value of the first matching key of the first matching section, blanks around it
    // removed and one pair of matching quotes around it removed; `fallback` when the key
    // is missing. `maxChars` >= 0 keeps at most that many characters (a private-profile
    // buffer of maxChars + 1).
    QString readString(QStringView section, QStringView key, const QString& fallback = {},
                       qsizetype maxChars = -1) const;

    // readString parsed with ParseInteger; `fallback` when missing or not a number.
    qint32 readInteger(QStringView section, QStringView key, qint32 fallback) const;

    bool hasSection(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;

    // Sets the value of an existing key in place (its line keeps its key text; a line that
    // already reads key=value stays untouched), or adds the key after the last entry of the
    // section, or adds the section at the end.
    void writeString(QStringView section, QStringView key, QStringView value);
    void writeInteger(QStringView section, QStringView key, qint32 value);

    // Single reads and writes: load, act, save.
    static QString readStringFrom(const QString& path, QStringView section, QStringView key,
                                  const QString& fallback = {}, qsizetype maxChars = -1);
    static qint32 readIntegerFrom(const QString& path, QStringView section, QStringView key,
                                  qint32 fallback);
    static bool writeStringTo(const QString& path, QStringView section, QStringView key,
                              QStringView value);

  private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        QString text;          // the line decoded from GBK, without its line end
        QByteArray raw;        // the line's bytes as read; empty for a line made by a write
        QByteArray eol;        // its line end as read ("\r\n", "\n", or none after the last line)
        bool changed = false;  // written from `text` instead of `raw`
        Kind kind = Kind::Other;
        QString name;              // section name or key, blanks removed
        qsizetype valueStart = 0;  // Entry: index after '='
    };
    static Line parseLine(QString text);
    // A line made by a write, with the file's line end.
    Line newLine(QString text) const;
    // Appends a line, giving the last line a line end first when it had none.
    void appendLine(Line line);
    // Index of the section header line, or -1.
    qsizetype findSection(QStringView section) const;
    // Index of the entry line inside the section starting at sectionIndex, or -1.
    qsizetype findKey(qsizetype sectionIndex, QStringView key) const;

    QString path_;
    QString error_;
    std::vector<Line> lines_;
    bool crlf_ = true;
    bool utf8_ = false;        // the file starts with the UTF-8 byte-order mark
    bool unreadable_ = false;  // the file exists but could not be read: save() refuses
};

}  // namespace qor::common
