#pragma once

#include "platform/core/childProcess.h"

#include <string>
#include <vector>

// Running the built programs from the tools suite.
namespace tooltest {

inline const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A program's exit status and output; status -1 when it could not start.
inline ToolRun run(const std::string& program, const std::vector<std::string>& args) {
    const auto done = plat::runProcess(program, args);
    return done ? ToolRun{done->exitStatus, done->standardOutput, done->standardError} : ToolRun{};
}

inline ToolRun qvtool(const std::vector<std::string>& args) {
    return run(kTool, args);
}

} // namespace tooltest
