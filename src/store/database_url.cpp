#include "store/database_url.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "common/ini_file.h"
#include "store/sql_dialect.h"

namespace qor::store {

namespace {

constexpr int kDefaultPort = 5432;
const QString kMask = QStringLiteral("***");

ParsedUrl Refused(const QString& shown, const QString& why) {
    return {std::nullopt, QStringLiteral("database URL \"%1\": %2").arg(shown, why)};
}

// password=value as libpq's keyword form and a URL's query write it (any case, blanks
// around =, a value in quotes).
const QRegularExpression& PasswordKeyword() {
    static const QRegularExpression re(
        QStringLiteral("(password\\s*=\\s*)('(?:[^'\\\\]|\\\\.)*'?|[^&#\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Where user:password@ puts a password in a text with :// (up to the last @, so a password
// holding an @ or a / is taken whole): its first index and length; length -1 when none.
std::pair<qsizetype, qsizetype> UserInfoPassword(const QString& text) {
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme < 0) return {0, -1};
    const qsizetype at = text.lastIndexOf(u'@');
    const qsizetype colon = text.indexOf(u':', scheme + 3);
    if (at <= scheme || colon < 0 || colon > at) return {0, -1};
    return {colon + 1, at - colon - 1};
}

bool HasPassword(const QString& text, const QUrl& url) {
    if (text.contains(PasswordKeyword())) return true;
    if (!url.isValid()) return UserInfoPassword(text).second > 0;
    if (!url.password().isEmpty()) return true;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (key.trimmed().compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString WithoutPassword(const QString& text) {
    QString shown = text;
    if (const auto [start, length] = UserInfoPassword(shown); length >= 0)
        shown.replace(start, length, kMask);
    if (shown.contains(QStringLiteral("://"))) {
        // Every value after ? and the whole fragment: a password may hide under any key.
        const qsizetype query = shown.indexOf(u'?');
        const qsizetype hash = shown.indexOf(u'#');
        if (hash >= 0) shown = shown.left(hash + 1) + kMask;
        if (query >= 0 && (hash < 0 || query < hash)) {
            static const QRegularExpression value(QStringLiteral("=[^&#]*"));
            shown = shown.left(query) + shown.mid(query).replace(value, u'=' + kMask);
        }
    }
    shown.replace(PasswordKeyword(), QStringLiteral("\\1") + kMask);
    return shown;
}

ParsedUrl ParseDatabaseUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    // No message repeats a password, whichever way it was written.
    const QString shown = WithoutPassword(trimmed);
    if (trimmed.isEmpty()) return Refused(shown, QStringLiteral("empty"));
    if (HasPassword(trimmed, url))
        return Refused(shown,
                       QStringLiteral("a password in the URL would sit in the clear in the "
                                      "settings; remove it and put it in ~/.pgpass or in the "
                                      "file PGPASSFILE names (host:port:dbname:user:password, "
                                      "mode 600)"));
    if (!url.isValid())
        // QUrl's own text goes on with the source it was given: only its first part is told.
        return Refused(shown, QStringLiteral("not a URL (%1); expected "
                                             "postgresql://user@host:port/dbname")
                                  .arg(url.errorString().section(u';', 0, 0)));
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("postgresql") && scheme != QStringLiteral("postgres"))
        return Refused(shown, QStringLiteral("the scheme must be postgresql://, not %1")
                                  .arg(scheme.isEmpty() ? QStringLiteral("none") : scheme + "://"));
    if (url.userName().isEmpty())
        return Refused(shown, QStringLiteral("no user name (postgresql://user@host:port/dbname)"));
    if (url.host().isEmpty())
        return Refused(shown, QStringLiteral("no host (postgresql://user@host:port/dbname)"));
    if (url.hasQuery() || url.hasFragment())
        return Refused(shown, QStringLiteral("parameters after ? or # are not taken"));
    QString path = url.path();
    if (path.startsWith(u'/')) path.remove(0, 1);
    if (path.isEmpty())
        return Refused(shown,
                       QStringLiteral("no database name (postgresql://user@host:port/dbname)"));
    if (path.contains(u'/'))
        return Refused(shown, QStringLiteral("the database name \"%1\" contains a /").arg(path));

    // QUrl takes an out-of-range port as invalid and -1 as "none given".
    const int port = url.port(kDefaultPort);
    if (port < 1 || port > 65535) return Refused(shown, QStringLiteral("the port is out of range"));

    Connection c;
    c.driver = PostgresDialect().driver;
    c.database = path;
    c.host = url.host();
    c.port = port;
    c.user = url.userName();
    return {c, {}};
}

QString DatabaseUrlSetting(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    return ini.readString(u"Database", u"url").trimmed();
}

QString DatabaseUrl(const Connection& server) {
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(server.user);
    url.setHost(server.host);
    url.setPort(server.port > 0 ? server.port : kDefaultPort);
    url.setPath(u'/' + server.database);
    return url.toString();
}

}  // namespace qor::store
