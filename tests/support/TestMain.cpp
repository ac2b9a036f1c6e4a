#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every suite runs with a HOME, XDG_CONFIG_HOME and TMPDIR of its own.
    qvtest::TestEnvironment environment;
    return RUN_ALL_TESTS();
}
