#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/test_dirs.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qor::test::EnterProcessDir();
    int rc = RUN_ALL_TESTS();
    qor::test::LeaveProcessDir();
    return rc;
}
