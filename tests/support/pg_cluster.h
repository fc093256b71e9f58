// A throw-away PostgreSQL cluster for tests: made with initdb in a temporary folder, run by
// the unprivileged user nobody (initdb and postgres refuse root), listening on 127.0.0.1 on
// a free port with its own socket folder, password authentication (scram-sha-256), and a
// password file (mode 600) that PGPASSFILE names for this process. The system's own cluster
// is never touched.
#pragma once

#include "support/free_port.h"

#include <QString>

namespace qor::test {

class PgCluster {
  public:
    static constexpr const char* kUser = "qor";
    static constexpr const char* kPassword = "station-secret";  // as scripts/pg-cluster.sh sets

    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // initdb, the password file, then start(). Empty on success, else what failed.
    QString create();
    // Starts or stops the server (the cluster stays); each waits until it is done.
    QString start();
    QString stop();
    // Stops the server and removes the folder.
    void destroy();

    int port() const { return port_; }
    const QString& folder() const { return folder_; }
    const QString& pgpassPath() const { return pgpass_; }
    bool running() const { return running_; }

    // A fresh database of this cluster; empty on failure.
    QString createDatabase(const QString& name);
    // postgresql://qor@127.0.0.1:<port>/<database>
    QString url(const QString& database) const;
    // Runs one statement (as qor) in `database`; the first column of every row.
    QStringList query(const QString& database, const QString& sql, QString* error = nullptr) const;

    // The cluster of this test process, made on first use and destroyed at exit.
    static PgCluster& shared();

  private:
    QString folder_;
    QString pgpass_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace qor::test
