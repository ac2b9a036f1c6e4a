#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// fontconfig keeps parts of its parsed configuration unreachable for the life of the process;
// LeakSanitizer would report them at every exit of a suite that lays out text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every suite runs with a HOME, XDG_CONFIG_HOME and TMPDIR of its own.
    qvtest::TestEnvironment environment;
    return RUN_ALL_TESTS();
}
