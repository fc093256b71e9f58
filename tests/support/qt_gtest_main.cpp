#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "common/openssl_exit.h"
#include "support/test_dirs.h"

int main(int argc, char** argv) {
    // As the tool's main: tests that run a database forwarder end its thread just before
    // they exit.
    qor::common::KeepOpenSslOutOfExit();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qor::test::EnterProcessDir();
    int rc = RUN_ALL_TESTS();
    qor::test::LeaveProcessDir();
    return rc;
}
