#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plat::pdf::detail {

// Runs /usr/bin/gs on one input file with -dSAFER and the device's output on standard output.
// The input goes last as an absolute path, so no name can read as a switch ("-x") or an argument
// file ("@x"); PostScript's own standard output is sent to standard error so it cannot mix into
// the device's bytes. The output, or nothing when gs cannot start, fails, times out or writes
// more than maxOutput.
std::optional<std::string> runGhostscript(const std::string& device,
                                          const std::vector<std::string>& options,
                                          const std::string& inputPath,
                                          std::chrono::milliseconds timeLimit,
                                          std::size_t maxOutput);

} // namespace plat::pdf::detail
