// The server a station forwards its rows to, written as a URL in the settings and on the
// command line: postgresql://user@host:port/dbname. The password never sits in the URL: it
// comes from the PostgreSQL password file (~/.pgpass, or the file PGPASSFILE names), which
// libpq reads itself.
#pragma once

#include <QString>
#include <optional>

#include "store/sql_table_writer.h"

namespace qor::store {

struct ParsedUrl {
    std::optional<Connection> connection;  // set when the URL is usable
    QString error;                         // why it is not, for people; empty when it is
};

// postgresql:// (or postgres://) with a user, a host, an optional port (default 5432) and a
// database name. Refused: another scheme, a password in any form (user:password@,
// ?password=, libpq's keyword form password=...), a missing user, host or
// database, a port outside 1..65535, a query or fragment.
ParsedUrl ParseDatabaseUrl(const QString& url);

// The text as a message may show it: a password in any form the parser sees (user:password@,
// a value after ? or #, libpq's password=...) is replaced by ***.
QString WithoutPassword(const QString& text);

// The value of [Database] url= in the settings file at `iniPath`; empty when not set.
QString DatabaseUrlSetting(const QString& iniPath);

// The URL again, as people and the forwarder's remembered position know the server:
// postgresql://user@host:port/dbname.
QString DatabaseUrl(const Connection& server);

}  // namespace qor::store
