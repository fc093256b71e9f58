#include "common/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "common/text_codec.h"
#include "common/whole_file.h"

Q_DECLARE_LOGGING_CATEGORY(lcAppCore)

namespace qor::common {

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<qint32> ParseInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return std::nullopt;

    const quint64 limit = hex ? 0xFFFFFFFFull : (negative ? quint64{1} << 31 : quint64{0x7FFFFFFF});
    const int base = hex ? 16 : 10;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base) return std::nullopt;
        magnitude = magnitude * base + static_cast<quint64>(digit);
        if (magnitude > limit) return std::nullopt;
    }
    // Two's-complement wrap: hex may fill all 32 bits, and -2147483648 has no positive twin.
    quint32 bits = static_cast<quint32>(magnitude);
    if (negative) bits = ~bits + 1u;
    return static_cast<qint32>(bits);
}

qint32 IntegerOrDefault(QStringView text, qint32 fallback) {
    return ParseInteger(text).value_or(fallback);
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile::Line IniFile::parseLine(QString text) {
    Line line;
    line.text = std::move(text);
    const QStringView trimmed = QStringView(line.text).trimmed();
    if (trimmed.startsWith(u'[')) {
        line.kind = Line::Kind::Section;
        QStringView name = trimmed.mid(1);
        const qsizetype close = name.indexOf(u']');
        if (close >= 0) name = name.left(close);
        line.name = name.trimmed().toString();
    } else if (trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
        line.kind = Line::Kind::Other;
    } else if (const qsizetype eq = line.text.indexOf(u'='); eq >= 0) {
        line.kind = Line::Kind::Entry;
        line.name = QStringView(line.text).left(eq).trimmed().toString();
        line.valueStart = eq + 1;
    }
    return line;
}

bool IniFile::load() {
    lines_.clear();
    crlf_ = true;
    utf8_ = false;
    unreadable_ = false;
    error_.clear();
    if (!QFileInfo::exists(path_)) {
        error_ = QStringLiteral("file does not exist");
        return false;
    }
    // A settings file is found in its folder: a regular file only (a FIFO never holds the
    // start-up).
    const FileRead read = ReadFileBounded(path_, kIniFileLimit, FileOrigin::Found);
    if (!read) {
        unreadable_ = true;
        error_ = read.error;
        qCWarning(lcAppCore) << "cannot read" << path_ << error_;
        return false;
    }
    return loadBytes(*read.bytes);
}

bool IniFile::loadBytes(const QByteArray& bytes) {
    lines_.clear();
    static constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
    utf8_ = bytes.startsWith(kUtf8Mark);
    // New lines take the file's line end: CR LF unless the file has LF line ends only.
    crlf_ = bytes.contains("\r\n") || !bytes.contains('\n');

    // Lines are cut at LF on the bytes: no GBK sequence holds a 0x0A byte, and a line that is
    // not GBK at all is kept as it was read.
    lines_.reserve(static_cast<std::size_t>(bytes.count('\n')) + 8);
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        // CR LF ends a line; a CR before the end of the file without LF belongs to the line.
        const qsizetype contentEnd =
            lf >= 0 && end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        // The byte-order mark stays in the first line's bytes but not in its text.
        const qsizetype textStart = start == 0 && utf8_ ? 3 : start;
        const QByteArrayView content =
            QByteArrayView(bytes).sliced(textStart, std::max(textStart, contentEnd) - textStart);
        Line line = parseLine(utf8_ ? QString::fromUtf8(content) : FromGbk(content));
        line.raw = bytes.sliced(start, contentEnd - start);
        line.eol = lf < 0 ? QByteArray() : bytes.sliced(contentEnd, lf + 1 - contentEnd);
        lines_.push_back(std::move(line));
        start = lf < 0 ? bytes.size() : lf + 1;
    }
    return true;
}

QByteArray IniFile::toBytes() const {
    QByteArray bytes;
    qsizetype size = 0;
    for (const Line& line : lines_) size += line.raw.size() + line.text.size() * 2 + 2;
    bytes.reserve(size);
    for (const Line& line : lines_) {
        if (!line.changed)
            bytes += line.raw;
        else
            bytes += utf8_ ? line.text.toUtf8() : ToGbk(line.text);
        bytes += line.eol;
    }
    return bytes;
}

IniFile::Line IniFile::newLine(QString text) const {
    Line line = parseLine(std::move(text));
    line.changed = true;
    line.eol = crlf_ ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    return line;
}

void IniFile::appendLine(Line line) {
    if (!lines_.empty() && lines_.back().eol.isEmpty()) lines_.back().eol = line.eol;
    lines_.push_back(std::move(line));
}

bool IniFile::save() {
    error_.clear();
    if (unreadable_) {
        // Writing now would replace content that could not be read.
        error_ = QStringLiteral("the existing file could not be read");
        return false;
    }
    const QByteArray bytes = toBytes();
    // No direct-write fallback: the file is only ever replaced by a complete new one.
    QSaveFile file(path_);
    auto fail = [&](int systemError) {
        error_ = file.errorString();
        // Qt names a failed write "Unknown error"; the system's reason is in errno.
        if ((error_.isEmpty() || error_ == QLatin1String("Unknown error")) && systemError != 0)
            error_ = QString::fromLocal8Bit(std::strerror(systemError));
        qCWarning(lcAppCore) << "cannot write" << path_ << error_;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(errno);
    // A buffered write can fail only when the buffer is flushed, and commit() then still
    // renames the short file over the old one: check every step before committing.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const bool result = fail(errno);
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) return fail(errno);
    return true;
}

qsizetype IniFile::findSection(QStringView section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Section && SameName(line.name, section))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

qsizetype IniFile::findKey(qsizetype sectionIndex, QStringView key) const {
    for (auto i = static_cast<std::size_t>(sectionIndex) + 1; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Section) break;
        if (line.kind == Line::Kind::Entry && SameName(line.name, key))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

bool IniFile::hasSection(QStringView section) const {
    return findSection(section) >= 0;
}

bool IniFile::hasKey(QStringView section, QStringView key) const {
    const qsizetype s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback,
                            qsizetype maxChars) const {
    QString value = fallback;
    const qsizetype s = findSection(section);
    const qsizetype k = s >= 0 ? findKey(s, key) : -1;
    if (k >= 0) {
        const Line& line = lines_[static_cast<std::size_t>(k)];
        QStringView v = QStringView(line.text).mid(line.valueStart).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        value = v.toString();
    }
    if (maxChars >= 0 && value.size() > maxChars) value.truncate(maxChars);
    return value;
}

qint32 IniFile::readInteger(QStringView section, QStringView key, qint32 fallback) const {
    return IntegerOrDefault(readString(section, key), fallback);
}

void IniFile::writeString(QStringView section, QStringView key, QStringView value) {
    // A line end inside a value would split the entry; it is stored as a blank.
    QString clean = value.toString();
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');

    qsizetype s = findSection(section);
    if (s < 0) {
        appendLine(newLine(u'[' + section.toString() + u']'));
        appendLine(newLine(key.toString() + u'=' + clean));
        return;
    }
    if (const qsizetype k = findKey(s, key); k >= 0) {
        Line& line = lines_[static_cast<std::size_t>(k)];
        QString text = line.name + u'=' + clean;
        if (text == line.text) return;  // already so: the line keeps its bytes
        QByteArray eol = std::move(line.eol);
        line = parseLine(std::move(text));
        line.changed = true;
        line.eol = std::move(eol);
        return;
    }
    auto insertAt = static_cast<std::size_t>(s) + 1;
    for (auto i = insertAt; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section) break;
        if (lines_[i].kind == Line::Kind::Entry) insertAt = i + 1;
    }
    if (insertAt == lines_.size()) {
        appendLine(newLine(key.toString() + u'=' + clean));
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  newLine(key.toString() + u'=' + clean));
}

void IniFile::writeInteger(QStringView section, QStringView key, qint32 value) {
    writeString(section, key, QString::number(value));
}

QString IniFile::readStringFrom(const QString& path, QStringView section, QStringView key,
                                const QString& fallback, qsizetype maxChars) {
    IniFile ini(path);
    ini.load();
    return ini.readString(section, key, fallback, maxChars);
}

qint32 IniFile::readIntegerFrom(const QString& path, QStringView section, QStringView key,
                                qint32 fallback) {
    IniFile ini(path);
    ini.load();
    return ini.readInteger(section, key, fallback);
}

bool IniFile::writeStringTo(const QString& path, QStringView section, QStringView key,
                            QStringView value) {
    IniFile ini(path);
    ini.load();
    ini.writeString(section, key, value);
    return ini.save();
}

}  // namespace qor::common
