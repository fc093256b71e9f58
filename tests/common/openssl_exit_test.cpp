// OpenSSL's exit-time clean-up frees every thread's OpenSSL state, and a thread that is still
// ending (the database forwarder, just after QThread::wait) frees it again: the process must
// not run that clean-up.
#include <gtest/gtest.h>

#include <QProcess>

namespace qor::common {
namespace {

TEST(OpenSslExit, theToolsSetUpKeepsTheExitTimeCleanUpFromRunning) {
    const struct {
        const char* argument;
        int exit;  // the probe's: 0 no clean-up ran, 7 it ran
    } cases[] = {
        {nullptr, 0},
        // Without the set-up the probe sees OpenSSL's own clean-up: it can tell the two apart.
        {"--default", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "set up");
        QProcess probe;
        probe.start(QStringLiteral(QOR_OPENSSL_EXIT_PROBE),
                    c.argument ? QStringList{QString::fromLatin1(c.argument)} : QStringList{});
        ASSERT_TRUE(probe.waitForFinished(10000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), c.exit) << probe.readAllStandardError().toStdString();
    }
}

}  // namespace
}  // namespace qor::common
