// The throw-away PostgreSQL cluster of a test binary: made before the first test and removed
// after the last (a gtest environment). A test that needs it asks for a fresh database.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <atomic>

#include "support/pg_cluster.h"

namespace qor::test {

class PgEnvironment : public testing::Environment {
  public:
    void SetUp() override { error_ = PgCluster::shared().create(); }
    void TearDown() override { PgCluster::shared().destroy(); }
    static const QString& error() { return error_; }

  private:
    static inline QString error_;
};

// A new database of the shared cluster, named after `hint`; fails the test when the cluster
// could not be made.
inline QString FreshDatabase(const char* hint) {
    static std::atomic<int> counter{0};
    EXPECT_TRUE(PgEnvironment::error().isEmpty()) << PgEnvironment::error().toStdString();
    const QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(hint)).arg(counter++);
    EXPECT_EQ(PgCluster::shared().createDatabase(name), name);
    return name;
}

}  // namespace qor::test
