/*
 * Reads and checks the options of the MQTT publisher. MqttOptionsFromIni copies the raw texts of
 * the [Mqtt] section, and CheckMqttOptions then turns them into usable fields. It parses the URL
 * into host, port and TLS, checks the discovery prefix, chooses a CA path, and loads user and
 * password from a credentials file whose mode grants nothing to group or others. Each check
 * returns a translated message on failure and an empty string on success, and the first failure
 * ends the run. The URL may not carry credentials, and any user-info is masked before the URL
 * appears in a message.
 */
#include "monitoring/mqtt_options.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "common/ini_file.h"
#include "common/tr.h"
#include "common/whole_file.h"
#include "monitoring/monitoring_text.h"

namespace qor::monitoring {

namespace {

constexpr QStringView kSection = u"Mqtt";

// Prefixes the reason with the masked URL, so a message never repeats a password typed into the
// address.
QString UrlError(const QString& shown, TrText why) {
    return Say(QOR_TEXT("monitoring", "MQTT 地址“%1”：%2"), shown, common::Tr(why));
}

// The user-info part of scheme://userinfo@host: its start and length, or length -1 when the
// text has none (the last @ counts, so a password holding @ or / is taken whole).
std::pair<qsizetype, qsizetype> UserInfo(const QString& text) {
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0) return {0, -1};
    const qsizetype at = text.lastIndexOf(u'@');
    // An @ that lies before the scheme's end, or no @ at all, means the text has no user-info.
    if (at < scheme + 3) return {0, -1};
    return {scheme + 3, at - scheme - 3};
}

// Only these four words turn discovery off; any other text, including an empty one, leaves it on.
bool IsOffForSure(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == u"0" || t == u"no" || t == u"off" || t == u"false";
}

}  // namespace

QString MqttUrlShown(const QString& url) {
    QString shown = url.trimmed();
    if (const auto [start, length] = UserInfo(shown); length >= 0)
        shown.replace(start, length, QStringLiteral("***"));
    return shown;
}

MqttOptions MqttOptionsFromIni(const common::IniFile& ini) {
    MqttOptions o;
    o.url = ini.readString(kSection, u"url").trimmed();
    o.caFile = ini.readString(kSection, u"ca").trimmed();
    o.credentialsFile = ini.readString(kSection, u"credentials").trimmed();
    // Missing keys keep the defaults of MqttOptions. A discovery_prefix key that is present but
    // empty yields an empty prefix, which CheckDiscoveryPrefix refuses later.
    if (ini.hasKey(kSection, u"discovery_prefix"))
        o.discoveryPrefix = ini.readString(kSection, u"discovery_prefix").trimmed();
    if (ini.hasKey(kSection, u"discovery"))
        o.discovery = !IsOffForSure(ini.readString(kSection, u"discovery"));
    return o;
}

MqttOptions MqttOptionsFromSettings(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    return MqttOptionsFromIni(ini);
}

// o is written only after every check has passed, so on an error its host, port and tls keep their
// earlier values.
QString ParseMqttUrl(const QString& text, MqttOptions& o) {
    const QString trimmed = text.trimmed();
    const QString shown = MqttUrlShown(trimmed);
    if (trimmed.isEmpty()) return Say(QOR_TEXT("monitoring", "MQTT 地址为空"));
    // Any user-info is refused; only the reason given differs, depending on whether it holds a
    // password.
    if (const auto [start, length] = UserInfo(trimmed); length >= 0) {
        const QString info = trimmed.mid(start, length);
        if (info.contains(u':'))
            return UrlError(shown, QOR_TEXT("monitoring",
                                            "地址中的密码会以明文留在设置和进程列表中；请删除它，"
                                            "把用户名和密码写入凭据文件（--mqtt-credentials 或 "
                                            "[Mqtt] credentials=，第一行用户名，第二行密码，权限 "
                                            "600）"));
        return UrlError(shown, QOR_TEXT("monitoring",
                                        "用户名不写在地址中；请把用户名和密码写入凭据文件"
                                        "（--mqtt-credentials 或 [Mqtt] credentials=，第一行"
                                        "用户名，第二行密码，权限 600）"));
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An invalid URL that has a foreign scheme is reported as a scheme error rather than as a
    // malformed address.
    if (!url.isValid() && !scheme.isEmpty() && scheme != u"mqtt" && scheme != u"mqtts")
        return UrlError(shown, QOR_TEXT("monitoring", "协议必须是 mqtt:// 或 mqtts://"));
    // Without "://", a text such as "broker:1883" parses as scheme "broker" with path "1883", so
    // it is refused here as not an address.
    if (!url.isValid() || !trimmed.contains(QStringLiteral("://")))
        return UrlError(shown, QOR_TEXT("monitoring",
                                        "不是有效的地址；应为 mqtt://主机[:端口] 或 "
                                        "mqtts://主机[:端口]"));
    if (scheme != u"mqtt" && scheme != u"mqtts")
        return UrlError(shown, QOR_TEXT("monitoring", "协议必须是 mqtt:// 或 mqtts://"));
    if (url.host().isEmpty()) return UrlError(shown, QOR_TEXT("monitoring", "没有主机名"));
    if ((!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() || url.hasFragment())
        return UrlError(shown,
                        QOR_TEXT("monitoring", "地址只能包含主机和端口，不能带路径、? 或 #"));
    const bool tls = scheme == u"mqtts";
    // When the URL names no port, the default for its scheme is used.
    const int port = url.port(tls ? kMqttTlsPort : kMqttPort);
    if (port < 1 || port > 65535)
        return UrlError(shown, QOR_TEXT("monitoring", "端口必须在 1 到 65535 之间"));
    o.host = url.host();
    o.port = port;
    o.tls = tls;
    return {};
}

QString CheckDiscoveryPrefix(const QString& prefix) {
    if (prefix.isEmpty()) return Say(QOR_TEXT("monitoring", "Home Assistant 发现前缀为空"));
    // A NUL in the prefix is shown as "\0" in the message, so the message text stays readable.
    if (prefix.contains(u'+') || prefix.contains(u'#') || prefix.contains(QChar(u'\0')))
        return Say(
            QOR_TEXT("monitoring", "Home Assistant 发现前缀“%1”含有 MQTT 通配符 +、# 或 NUL 字符"),
            QString(prefix).replace(QChar(u'\0'), QStringLiteral("\\0")));
    // Topics that start with $ belong to the broker ($SYS/...): it takes no client's messages
    // there and says nothing about it.
    if (prefix.startsWith(u'$'))
        return Say(
            QOR_TEXT("monitoring", "Home Assistant 发现前缀“%1”不能以 $ 开头（$ 主题属于服务器）"),
            prefix);
    // A leading or trailing slash would add an empty level to every config topic built from the
    // prefix.
    if (prefix.startsWith(u'/') || prefix.endsWith(u'/'))
        return Say(QOR_TEXT("monitoring", "Home Assistant 发现前缀“%1”不能以 / 开头或结尾"),
                   prefix);
    return {};
}

namespace {

// Reads user and password from the credentials file, or says why not.
QString ReadCredentials(const QString& path, MqttOptions& o) {
    const QFileInfo info(path);
    if (!info.exists()) return Say(QOR_TEXT("monitoring", "MQTT 凭据文件 %1 不存在"), path);
    if (info.isDir()) return Say(QOR_TEXT("monitoring", "MQTT 凭据文件 %1 是一个文件夹"), path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Say(QOR_TEXT("monitoring", "MQTT 凭据文件 %1 不是普通文件"), path);
    // Any group or other permission bit refuses the file. A mode of 0640 leaves 040 here, so it is
    // refused, and the message shows "640".
    if ((st.st_mode & 077) != 0)
        return Say(QOR_TEXT("monitoring",
                            "MQTT 凭据文件 %1 可被其他用户读取或写入（权限 %2）；"
                            "请执行 chmod 600 %1"),
                   path, QString::number(st.st_mode & 0777, 8));
    // Two lines, each of which MQTT carries at most 65,535 bytes of.
    constexpr qint64 kCredentialsFileLimit = 256 * 1024;
    const common::FileRead read =
        common::ReadFileBounded(path, kCredentialsFileLimit, common::FileOrigin::Found);
    if (!read)
        return Say(QOR_TEXT("monitoring", "无法读取 MQTT 凭据文件 %1：%2"), path, read.error);
    // A missing line reads as empty, and a trailing CR is dropped so that CRLF files work. The
    // user name is trimmed; the password is kept as written, blanks included.
    const QList<QByteArray> lines = read.bytes->split('\n');
    const auto line = [&lines](qsizetype i) {
        QByteArray l = i < lines.size() ? lines[i] : QByteArray();
        if (l.endsWith('\r')) l.chop(1);
        return QString::fromUtf8(l);
    };
    o.user = line(0).trimmed();
    o.password = line(1);
    if (o.user.isEmpty())
        return Say(QOR_TEXT("monitoring", "MQTT 凭据文件 %1 的第一行没有用户名"), path);
    return {};
}

}  // namespace

QString CheckMqttOptions(MqttOptions& o) {
    if (QString error = ParseMqttUrl(o.url, o); !error.isEmpty()) return error;
    if (QString error = CheckDiscoveryPrefix(o.discoveryPrefix); !error.isEmpty()) return error;
    o.caPath.clear();
    if (!o.caFile.isEmpty()) {
        const QFileInfo ca(o.caFile);
        if (!ca.isFile() || !ca.isReadable())
            return Say(QOR_TEXT("monitoring", "无法读取 MQTT CA 文件 %1"), o.caFile);
        if (!o.tls)
            return Say(QOR_TEXT("monitoring",
                                "给出了 CA 文件 %1，但地址 %2 不使用 TLS；"
                                "请使用 mqtts://"),
                       o.caFile, MqttUrlShown(o.url));
    } else if (o.tls) {
        o.caPath = QString::fromLatin1(kSystemCaPath);
    }
    // The fields are cleared first, so without a credentials file the connection is anonymous.
    o.user.clear();
    o.password.clear();
    if (!o.credentialsFile.isEmpty())
        if (QString error = ReadCredentials(o.credentialsFile, o); !error.isEmpty()) return error;
    // The CONNECT packet carries each as a string with a 16-bit length: a longer one cannot be
    // sent (libmosquitto would drop the user and connect anonymously).
    if (o.user.toUtf8().size() > kMqttMaxStringBytes ||
        o.password.toUtf8().size() > kMqttMaxStringBytes)
        return Say(
            QOR_TEXT("monitoring", "MQTT 凭据文件 %1 中的用户名或密码超过 %2 字节，MQTT 无法传送"),
            o.credentialsFile, QString::number(kMqttMaxStringBytes));
    return {};
}

}  // namespace qor::monitoring
