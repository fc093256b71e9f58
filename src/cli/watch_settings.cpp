#include "cli/watch_settings.h"

#include <QDir>
#include <QFileInfo>

#include "common/ini_file.h"
#include "common/tr.h"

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
    std::optional<int> integer(const char* section, const char* key, int min, int max) {
        const QString value = text(section, key);
        if (value.isEmpty()) return std::nullopt;
        const auto n = common::ParseInteger(value);
        if (!n || *n < min || *n > max) {
            fail(section, key, value,
                 common::Tr(QOR_TEXT("cli", "须为 %1 到 %2 之间的整数"),
                            {QString::number(min), QString::number(max)}));
            return std::nullopt;
        }
        return *n;
    }
    std::optional<double> seconds(const char* section, const char* key, double min, double max) {
        const QString value = text(section, key);
        if (value.isEmpty()) return std::nullopt;
        bool ok = false;
        const double s = value.toDouble(&ok);
        if (!ok || s < min || s > max) {
            fail(section, key, value,
                 common::Tr(QOR_TEXT("cli", "须为 %1 到 %2 之间的秒数"),
                            {QString::number(min), QString::number(max)}));
            return std::nullopt;
        }
        return s;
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

}  // namespace

WatchSettingsRead ReadWatchSettings(const QString& path) {
    WatchSettingsRead out;
    const QFileInfo info(path);
    common::IniFile ini(path);
    if (!info.isFile() || !ini.load()) {
        out.error = common::Tr(QOR_TEXT("cli", "无法读取设置文件 %1"), {path});
        return out;
    }
    Reader r(ini, info.absolutePath());
    WatchSettings& s = out.settings;
    s.port = r.text("Watch", "port");
    s.baud = r.integer("Watch", "baud", 1, 4000000);
    s.address = r.integer("Watch", "address", 0, 255);
    s.intervalSeconds = r.seconds("Watch", "interval", 0.05, 86400.0);
    s.timeoutMs = r.integer("Watch", "timeout", 50, 600000);
    s.dataDir = r.path("Watch", "data_dir");
    s.record = r.flag("Watch", "record");
    s.lang = r.text("Watch", "lang");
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
