#include "store/database_url.h"

#include <QUrl>

#include "common/ini_file.h"
#include "store/sql_dialect.h"

namespace qor::store {

namespace {

constexpr int kDefaultPort = 5432;

ParsedUrl Refused(const QString& url, const QString& why) {
    return {std::nullopt, QStringLiteral("database URL \"%1\": %2").arg(url, why)};
}

}  // namespace

ParsedUrl ParseDatabaseUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    // A URL that carries a password is refused without repeating it.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString shown =
        url.isValid() && !url.password().isEmpty() ? url.toString(QUrl::RemovePassword) : trimmed;
    if (trimmed.isEmpty()) return Refused(shown, QStringLiteral("empty"));
    if (!url.isValid())
        return Refused(shown, QStringLiteral("not a URL (%1); expected "
                                             "postgresql://user@host:port/dbname")
                                  .arg(url.errorString()));
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("postgresql") && scheme != QStringLiteral("postgres"))
        return Refused(shown, QStringLiteral("the scheme must be postgresql://, not %1")
                                  .arg(scheme.isEmpty() ? QStringLiteral("none") : scheme + "://"));
    if (!url.password().isEmpty())
        return Refused(shown,
                       QStringLiteral("a password in the URL would sit in the clear in the "
                                      "settings; remove it and put it in ~/.pgpass or in the "
                                      "file PGPASSFILE names (host:port:dbname:user:password, "
                                      "mode 600)"));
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
