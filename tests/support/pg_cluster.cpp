#include "support/pg_cluster.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace qor::test {

namespace {

// Runs scripts/pg-cluster.sh (which makes, starts and stops the cluster, as nobody when run
// as root); empty on success, else its output.
QString RunClusterScript(const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A throw-away cluster need not survive a power cut.
    env.insert(QStringLiteral("PG_CLUSTER_OPTIONS"), QStringLiteral("-c fsync=off"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QOR_PG_CLUSTER_SCRIPT), args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("pg-cluster.sh %1 did not finish").arg(args.value(0));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("pg-cluster.sh %1 failed: ").arg(args.value(0)) +
               QString::fromLocal8Bit(p.readAll());
    return {};
}

}  // namespace

PgCluster::~PgCluster() {
    destroy();
}

QString PgCluster::create() {
    char pattern[] = "/tmp/qor-pg-XXXXXX";
    if (!::mkdtemp(pattern)) return QStringLiteral("cannot make a temporary folder");
    folder_ = QString::fromLocal8Bit(pattern);
    // The script writes the password file (mode 600, owned by this process's user, as libpq
    // demands) for the port it starts on.
    pgpass_ = QDir(folder_).filePath(QStringLiteral("pgpass"));
    ::setenv("PGPASSFILE", pgpass_.toLocal8Bit().constData(), 1);
    // Another process may take the free port before the server binds it: a few tries.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreeLocalPort();
        error = start();
        if (error.isEmpty()) break;
    }
    return error;
}

QString PgCluster::start() {
    if (running_) return {};
    const QString error =
        RunClusterScript({QStringLiteral("start"), folder_, QString::number(port_)});
    running_ = error.isEmpty();
    return error;
}

QString PgCluster::stop() {
    if (!running_) return {};
    // Immediate: the server goes away as in a crash, which the forwarder must survive.
    const QString error =
        RunClusterScript({QStringLiteral("stop"), folder_, QStringLiteral("immediate")});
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
