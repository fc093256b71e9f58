#include "support/pg_cluster.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace qor::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Runs a PostgreSQL program as nobody in the cluster folder; empty on success.
QString RunAsNobody(const QString& folder, const QString& program, const QStringList& args,
                    int timeoutMs = 60000) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                   QStringLiteral("--"), kBin + program} +
                                           args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

bool Chown(const QString& path) {
    return QProcess::execute(QStringLiteral("chown"),
                             {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), path}) == 0;
}

}  // namespace

int FreeLocalPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

PgCluster::~PgCluster() {
    destroy();
}

QString PgCluster::create() {
    char pattern[] = "/tmp/qor-pg-XXXXXX";
    if (!::mkdtemp(pattern)) return QStringLiteral("cannot make a temporary folder");
    folder_ = QString::fromLocal8Bit(pattern);
    QDir dir(folder_);
    dir.mkpath(QStringLiteral("socket"));
    QFile pw(dir.filePath(QStringLiteral("pwfile")));
    if (!pw.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the password file");
    pw.write(QByteArray(kPassword) + '\n');
    pw.close();
    if (!Chown(folder_)) return QStringLiteral("cannot give the folder to nobody");

    const QString initdb = RunAsNobody(
        folder_, QStringLiteral("initdb"),
        {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")), QStringLiteral("-U"),
         QString::fromLatin1(kUser), QStringLiteral("--auth=scram-sha-256"),
         QStringLiteral("--pwfile=") + dir.filePath(QStringLiteral("pwfile")),
         QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"),
         QStringLiteral("--no-sync")});
    if (!initdb.isEmpty()) return initdb;

    // The password file belongs to the test process (root) with mode 600, as libpq demands.
    pgpass_ = dir.filePath(QStringLiteral("pgpass"));
    ::setenv("PGPASSFILE", pgpass_.toLocal8Bit().constData(), 1);
    // Another process may take the free port before the server binds it: a few tries.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreeLocalPort();
        QFile pass(pgpass_);
        if (!pass.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the pgpass file");
        pass.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                       .arg(port_)
                       .arg(QString::fromLatin1(kUser), QString::fromLatin1(kPassword))
                       .toUtf8());
        pass.close();
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        error = start();
        if (error.isEmpty()) break;
    }
    return error;
}

QString PgCluster::start() {
    if (running_) return {};
    const QDir dir(folder_);
    const QString options = QStringLiteral(
                                "-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                "-c max_connections=60")
                                .arg(port_)
                                .arg(dir.filePath(QStringLiteral("socket")));
    const QString error =
        RunAsNobody(folder_, QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), dir.filePath(QStringLiteral("data")),
                     QStringLiteral("-l"), dir.filePath(QStringLiteral("server.log")),
                     QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("start")});
    running_ = error.isEmpty();
    return error;
}

QString PgCluster::stop() {
    if (!running_) return {};
    const QString error = RunAsNobody(
        folder_, QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), QDir(folder_).filePath(QStringLiteral("data")), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    if (error.isEmpty()) running_ = false;
    return error;
}

void PgCluster::destroy() {
    if (folder_.isEmpty()) return;
    stop();
    QDir(folder_).removeRecursively();
    folder_.clear();
}

QString PgCluster::url(const QString& database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(QString::fromLatin1(kUser))
        .arg(port_)
        .arg(database);
}

QStringList PgCluster::query(const QString& database, const QString& sql, QString* error) const {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("test.pg.%1").arg(counter.fetch_add(1));
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port_);
        db.setUserName(QString::fromLatin1(kUser));
        db.setPassword(QString::fromLatin1(kPassword));
        db.setDatabaseName(database);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                if (error) *error = q.lastError().text();
            } else {
                while (q.next()) rows << q.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QString PgCluster::createDatabase(const QString& name) {
    QString error;
    query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name, &error);
    return error.isEmpty() ? name : QString();
}

PgCluster& PgCluster::shared() {
    static PgCluster cluster;
    return cluster;
}

}  // namespace qor::test
