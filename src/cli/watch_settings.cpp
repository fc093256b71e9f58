#include "cli/watch_settings.h"

#include <QDir>
#include <QFileInfo>

#include "cli/option_rules.h"
#include "common/ini_file.h"
#include "common/text_codec.h"
#include "common/tr.h"
#include "common/whole_file.h"

namespace qor::cli {
namespace {

class Reader {
  public:
    Reader(const common::IniFile& ini, QString folder) : ini_(ini), folder_(std::move(folder)) {}

    QString text(const char* section, const char* key) const {
        return ini_.readString(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QString path(const char* section, const char* key) const {
        const QString value = text(section, key);
        if (value.isEmpty() || QDir::isAbsolutePath(value)) return value;
        return QDir::cleanPath(QDir(folder_).absoluteFilePath(value));
    }
    // A number of [Watch], checked as its option on the command line is.
    template <typename T>
    std::optional<T> number(const NumberRule& rule) {
        const QString value = text("Watch", rule.key);
        if (value.isEmpty()) return std::nullopt;
        QString why;
        const std::optional<double> n = CheckNumber(rule, value.toStdString(), &why);
        if (!n) {
            fail("Watch", rule.key, value, why);
            return std::nullopt;
        }
        return static_cast<T>(*n);
    }
    QString language() {
        const QString value = text("Watch", "lang");
        QString why;
        if (value.isEmpty() || CheckLanguage(value.toStdString(), &why)) return value;
        fail("Watch", "lang", value, why);
        return {};
    }
    std::optional<bool> flag(const char* section, const char* key) {
        const QString value = text(section, key);
        if (value.isEmpty()) return std::nullopt;
        if (value == u"1") return true;
        if (value == u"0") return false;
        fail(section, key, value, common::Tr(QOR_TEXT("cli", "须为 0 或 1")));
        return std::nullopt;
    }
    const QString& error() const { return error_; }

  private:
    void fail(const char* section, const char* key, const QString& value, const QString& why) {
        if (!error_.isEmpty()) return;
        error_ = common::Tr(QOR_TEXT("cli", "%1：[%2] %3=%4：%5"),
                            {ini_.path(), QLatin1String(section), QLatin1String(key), value, why});
    }

    const common::IniFile& ini_;
    QString folder_;
    QString error_;
};

// A settings file is text: no NUL or other control byte but tab and the line ends, and every
// byte sequence a character (GBK, or UTF-8 after a byte-order mark).
bool IsText(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) return false;
    }
    const QString text =
        bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes) : common::FromGbk(bytes);
    // A byte sequence of no character decodes to U+FFFD, or to U+001A where the converter
    // substitutes that.
    return !text.contains(QChar::ReplacementCharacter) && !text.contains(QChar(0x1A));
}

}  // namespace

WatchSettingsRead ReadWatchSettings(const QString& path) {
    WatchSettingsRead out;
    // Named on the command line: a pipe (--settings <(...)) is read too, up to the same bound.
    const common::FileRead read = common::ReadFileBounded(path, common::kIniFileLimit);
    if (!read) {
        out.error = common::Tr(QOR_TEXT("cli", "无法读取设置文件 %1：%2"), {path, read.error});
        return out;
    }
    if (!IsText(*read.bytes)) {
        out.error = common::Tr(QOR_TEXT("cli", "设置文件 %1 不是文本文件"), {path});
        return out;
    }
    common::IniFile ini(path);
    ini.loadBytes(*read.bytes);
    Reader r(ini, QFileInfo(path).absolutePath());
    WatchSettings& s = out.settings;
    s.port = r.text("Watch", "port");
    s.baud = r.number<int>(kBaudRule);
    s.address = r.number<int>(kAddressRule);
    s.intervalSeconds = r.number<double>(kEveryRule);
    s.timeoutMs = r.number<int>(kTimeoutRule);
    s.dataDir = r.path("Watch", "data_dir");
    s.record = r.flag("Watch", "record");
    s.lang = r.language();
    s.databaseUrl = r.text("Database", "url");
    s.mqttUrl = r.text("Mqtt", "url");
    s.mqttCa = r.path("Mqtt", "ca");
    s.mqttCredentials = r.path("Mqtt", "credentials");
    s.haPrefix = r.text("Mqtt", "discovery_prefix");
    s.discovery = r.flag("Mqtt", "discovery");
    s.metricsListen = r.text("Metrics", "listen");
    out.error = r.error();
    return out;
}

QString ServiceStateDirectory() {
    // systemd may list several folders separated by ':'; the first is the unit's own.
    const QString dirs = qEnvironmentVariable("STATE_DIRECTORY");
    return dirs.section(QLatin1Char(':'), 0, 0);
}

}  // namespace qor::cli
