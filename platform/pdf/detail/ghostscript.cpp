#include "platform/pdf/detail/ghostscript.h"

#include "platform/core/childProcess.h"

#include <filesystem>

namespace plat::pdf::detail {

namespace {

// Ghostscript's own ceiling on what it allocates (its -K switch), so a hostile file ends in an
// error instead of taking the machine's memory; rasters within RasterLimits fit well below.
constexpr long kMemoryLimitKiB = 2L * 1024 * 1024;

} // namespace

std::optional<std::string> runGhostscript(const std::string& device,
                                          const std::vector<std::string>& options,
                                          const std::string& inputPath,
                                          std::chrono::milliseconds timeLimit,
                                          std::size_t maxOutput) {
    std::error_code error;
    const std::filesystem::path input = std::filesystem::absolute(inputPath, error);
    if (error || inputPath.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> arguments = {"-q",
                                          "-dSAFER",
                                          "-dBATCH",
                                          "-dNOPAUSE",
                                          "-K" + std::to_string(kMemoryLimitKiB),
                                          "-sstdout=%stderr",
                                          "-sDEVICE=" + device,
                                          "-sOutputFile=-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(input.lexically_normal().string());
    ProcessLimits limits;
    limits.timeLimit = timeLimit;
    // One byte more than allowed shows that the output was cut.
    limits.maxOutputBytes = maxOutput + 1;
    const auto result = runProcess("/usr/bin/gs", arguments, limits);
    if (!result || !result->succeeded() || result->outputTooLarge ||
        result->standardOutput.size() > maxOutput) {
        return std::nullopt;
    }
    return result->standardOutput;
}

} // namespace plat::pdf::detail
