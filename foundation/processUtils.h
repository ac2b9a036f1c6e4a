#pragma once

#include "platform/core/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Runs the program directly (no shell; each argument passed unchanged) and returns everything
// it wrote to standard output once it has ended; standard error is read and dropped. nullopt
// when the program cannot be started. The child gets at most ten minutes. When `exitStatus` is
// given it receives the exit status (128 + the signal when the child was killed); a caller that
// makes a file from the output treats a non-zero status as no output.
std::optional<plat::Value::Data> dataWithShellScript(const std::string& path,
                                                     const std::vector<std::string>& arguments,
                                                     int* exitStatus = nullptr);

// Runs the operations on a new operation queue and returns when all have finished.
void processOperations(const std::vector<std::function<void()>>& operations);

} // namespace qv
