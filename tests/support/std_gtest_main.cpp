/*
 * Runs all gtest cases inside a fresh temporary folder made for the process.
 */
#include <gtest/gtest.h>

#include "support/test_dirs.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qor::test::EnterProcessDir();
    int rc = RUN_ALL_TESTS();
    qor::test::LeaveProcessDir();
    return rc;
}
